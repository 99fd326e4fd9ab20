// A C# host of vornelfocus: the library's autofocus run on a simulated
// grey camera. The run says where to capture, the host captures and feeds
// the frame, until the run says where to move the focus or that it failed.
//
//   mono sample.exe       exits 0 when it moved within 25 of the focus
//
// The camera's frames are Mono16: a pattern of detail in both directions
// whose contrast falls off with the distance from the focus (1230), with
// a little noise, scaled by the exposure the run asks for.
using System;
using Vornelfocus;

static class Sample
{
    const int Width = 320, Height = 240, Focus = 1230;

    static uint noise = 1;

    static ushort[] Capture(int setting, int exposurePermille)
    {
        double contrast = 9000.0 * 10000 / (10000.0 + (double)(setting - Focus) * (setting - Focus));
        var frame = new ushort[Width * Height];
        for (int y = 0; y < Height; y++)
            for (int x = 0; x < Width; x++) {
                noise = noise * 1103515245 + 12345;
                double light = 12000 + contrast * (Math.Sin(x * 0.6) + Math.Sin(y * 0.45)) / 2
                               + (noise >> 16) % 200 - 100;
                frame[y * Width + x] = (ushort)Math.Max(0, Math.Min(65535, light * exposurePermille / 1000));
            }
        return frame;
    }

    static int Main()
    {
        Console.WriteLine("vornelfocus {0}", Library.VersionText);
        // The first sweep is the host's guess (900 to 1100); the motor
        // travels from 0 to 3000; the measure is the gradient.
        using (var run = new AutofocusRun(AutofocusPlan.New(900, 1100, 0, 3000))) {
            var step = run.Next();
            for (; step.Action == AutofocusAction.Capture; step = run.Next()) {
                var frame = Capture(step.Setting, step.ExposurePermille);
                int value = run.Feed(step.Setting, frame, Width, Height, PixelFormat.Mono16);
                Console.WriteLine("capture {0,2} at {1,4}, exposure {2} per mille: value {3} ({4})",
                                  step.Captures + 1, step.Setting, step.ExposurePermille, value,
                                  step.PhaseWords);
            }
            Console.WriteLine(step.Message); // "move to ..." or "failed: ..."
            return step.Action == AutofocusAction.Move && Math.Abs(step.Setting - Focus) <= 25 ? 0 : 1;
        }
    }
}
