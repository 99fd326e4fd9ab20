// What a call costs through the C# binding, beside the library's own time
// for the same work (the export called on an image already in its layout,
// made once outside the timing). A benchmark to run by hand:
//
//   mono bench.exe           a 2448 x 2048 frame, the best of 5 repeats
//   mono bench.exe --quick   a small frame, once: only that it runs
//
// Each figure is in milliseconds a call.
using System;
using System.Diagnostics;
using Vornelfocus;

static class Bench
{
    static int repeats = 5, calls = 20;

    static double BestMs(Action call)
    {
        double best = double.MaxValue;
        for (int r = 0; r < repeats; r++) {
            var clock = Stopwatch.StartNew();
            for (int c = 0; c < calls; c++) call();
            best = Math.Min(best, clock.Elapsed.TotalMilliseconds / calls);
        }
        return best;
    }

    static void Row(string what, double binding, double library)
    {
        Console.WriteLine("{0,-52} {1,9:F3} {2,9:F3} {3,7:F2}x", what, binding, library,
                          library > 0 ? binding / library : 0);
    }

    static int Main(string[] args)
    {
        int width = 2448, height = 2048;
        if (args.Length == 1 && args[0] == "--quick") {
            width = 320;
            height = 240;
            repeats = 1;
            calls = 1;
        }
        var random = new Random(1);
        var grey = new ushort[width * height];
        for (int i = 0; i < grey.Length; i++) grey[i] = (ushort)random.Next(60000);
        var rgb = new ushort[grey.Length * 3];
        for (int i = 0; i < grey.Length; i++) rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = grey[i];
        var narrow = new byte[grey.Length];
        for (int i = 0; i < grey.Length; i++) narrow[i] = (byte)(grey[i] >> 8);
        var region = new Region(width / 2 - width / 8, height / 2 - height / 8, width / 4, height / 4);

        Console.WriteLine("{0} x {1} frame; ms a call   {2,30} {3,9} {4,8}", width, height, "binding",
                          "library", "ratio");
        using (var whole48 = new Image(width, height, PixelFormat.Rgb48))
        using (var whole16 = new Image(width, height, PixelFormat.Mono16))
        using (var whole8 = new Image(width, height, PixelFormat.Mono8)) {
            whole48.CopyRows(rgb, height, 0);
            whole16.CopyRows(grey, height, 0);
            whole8.CopyRows(narrow, height, 0);
            var report = CaptureReport.New();
            var part = region;

            Row("Focus.Value (cal_fpal), Rgb48 ushort[]", BestMs(() => Focus.Value(rgb, width, height)),
                BestMs(() => Native.CalFpal(70, whole48.Header)));
            Row("Focus.MeasureReport fixed, Mono16 ushort[]",
                BestMs(() => Focus.MeasureReport(Measure.Fixed, grey, width, height, PixelFormat.Mono16)),
                BestMs(() => Native.MeasureReport(Measure.Fixed, 70, whole16.Header, IntPtr.Zero, ref report)));
            Row("Focus.MeasureReport fixed, Mono8 byte[]",
                BestMs(() => Focus.MeasureReport(Measure.Fixed, narrow, width, height, PixelFormat.Mono8)),
                BestMs(() => Native.MeasureReport(Measure.Fixed, 70, whole8.Header, IntPtr.Zero, ref report)));
            Row("Focus.MeasureReport gradient, a quarter, Mono16",
                BestMs(() => Focus.MeasureReport(Measure.Gradient, grey, width, height, PixelFormat.Mono16, region)),
                BestMs(() => Native.MeasureReport(Measure.Gradient, 70, whole16.Header, ref part, ref report)));

            // Feeding a run: a frame in an array is copied whole (the run may
            // look anywhere in it); an Image is read in place. Each capture at
            // a setting of its own, within the budget.
            var plan = AutofocusPlan.New(0, 1000, 0, 1000);
            plan.Budget = Codes.MostBudget;
            using (var run = new AutofocusRun(plan))
            using (var inPlace = new AutofocusRun(plan)) {
                int s = 0, t = 0;
                Row("AutofocusRun.Feed, Mono16 ushort[] (Image: in place)",
                    BestMs(() => run.Feed(s++, grey, width, height, PixelFormat.Mono16)),
                    BestMs(() => inPlace.Feed(t++, whole16)));
            }
        }
        return 0;
    }
}
