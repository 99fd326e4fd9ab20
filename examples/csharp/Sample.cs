// A C# host of vornelfocus: it measures synthetic captures, picks the best
// of five settings, judges the sweep, scores an image and runs a scan, and
// prints each answer. Exits 0 when every answer is the one known for these
// inputs (the same as the C hosts').
//
//   mono sample.exe [--layout FILE]
//
// With --layout, the records' sizes and field offsets are first checked
// against FILE, the output of record_layout (examples/c) from a C compiler.
using System;
using System.IO;
using System.Runtime.InteropServices;
using Vornelfocus;

static class Sample
{
    static int failures = 0;

    static void Expect(string what, long got, long known)
    {
        Console.WriteLine("{0,-34} {1}", what, got);
        if (got != known) {
            Console.Error.WriteLine("sample: {0} gave {1}, expected {2}", what, got, known);
            failures++;
        }
    }

    // Pixels of three samples: every green sample green, and in the odd
    // columns oddGreen.
    static ushort[] Pixels(int width, int height, ushort green, ushort oddGreen)
    {
        var rgb = new ushort[width * height * 3];
        for (int p = 0; p < width * height; p++)
            rgb[3 * p + 1] = (p % 2 == 1) ? oddGreen : green;
        return rgb;
    }

    static Type Record(string name)
    {
        switch (name) {
        case "vornelfocus_image_header": return typeof(ImageHeader);
        case "vornelfocus_capture_report": return typeof(CaptureReport);
        case "vornelfocus_sweep_report": return typeof(SweepReport);
        case "vornelfocus_band": return typeof(Band);
        case "vornelfocus_scan_report": return typeof(ScanReport);
        case "vornelfocus_tiff_report": return typeof(TiffReport);
        }
        return null;
    }

    // rows_measured is RowsMeasured; the image header keeps the C names.
    static string FieldName(Type record, string c)
    {
        if (record.GetField(c) != null) return c;
        var name = "";
        foreach (var part in c.Split('_'))
            name += char.ToUpperInvariant(part[0]) + part.Substring(1);
        return name;
    }

    static void CheckLayout(string file)
    {
        foreach (var line in File.ReadAllLines(file)) {
            var f = line.Split(' ');
            var record = Record(f[0]);
            if (f[1] == "-")
                Expect("sizeof " + f[0], Marshal.SizeOf(record), long.Parse(f[3]));
            else
                Expect("offsetof " + f[0] + "." + f[1],
                       Marshal.OffsetOf(record, FieldName(record, f[1])).ToInt64(), long.Parse(f[2]));
        }
    }

    static int Main(string[] args)
    {
        if (args.Length == 2 && args[0] == "--layout")
            CheckLayout(args[1]);

        // Columns of green 0 and 1000 in turn: 10,000 tenths between
        // neighbouring column means.
        var columns = Pixels(256, 100, 0, 1000);
        Expect("cal_fpal(70, columns)", Focus.Value(columns, 256, 100), 10000);
        Expect("cal_fpal(narrow)", Focus.Value(Pixels(255, 100, 0, 0), 255, 100), Codes.TooSmall);
        Expect("cal_f_peak(interior peak)", Native.CalFPeak(0, 10, 10, 50, 20, 90, 30, 60, 40, 20), 21);
        Expect("cal_f_peak(no usable value)",
               Native.CalFPeak(0, -9999, 10, -9999, 20, -10000, 30, -9999, 40, -20000), Codes.NoPeak);

        var dark = Pixels(256, 192, 0, 0);
        Expect("f_set_pos_cal(dark 192 rows)", Focus.Line(dark, 256, 192), 94);
        Expect("f_set_pos_cal(191 rows)", Focus.Line(Pixels(256, 191, 0, 0), 256, 191), Codes.TooSmall);

        // A scan of two calls, then its report.
        var first = new ushort[256 * 100 * 3];
        var rest = new ushort[256 * 92 * 3];
        Expect("f_set_pos(100 lines, open)", Native.FSetPos(0, first, 3, 256, 100), Codes.ScanOpen);
        Expect("f_set_pos(92 lines, finish)", Native.FSetPos(1, rest, 3, 256, 92), 94);
        var scan = ScanReport.New();
        Expect("f_set_pos_report", Native.FSetPosReport(ref scan), 94);
        Expect("  rows stored", scan.RowsStored, 192);
        Expect("  bands", scan.BandCount, Codes.BandCount);
        Expect("  chosen band's start line", scan.Bands[scan.ChosenBand].StartLine, 94);

        var capture = Focus.ValueReport(columns, 256, 100);
        Expect("cal_fpal_report(70, columns)", capture.Value, 10000);
        Expect("  rows measured", capture.RowsMeasured, 100);
        Console.WriteLine("  verdict {0}, next step {1}", capture.Verdict, capture.NextStep);

        var sweep = Focus.Sweep(new[] { 0, 10, 20, 30, 40 }, new[] { 10, 50, 90, 60, 20 }, null);
        Expect("cal_f_peak_report(interior peak)", sweep.BestSetting, 21);
        Expect("  peak index", sweep.PeakIndex, 2);
        Console.WriteLine("  verdict {0}, next step {1}", sweep.Verdict, sweep.NextStep);

        var line = Focus.LineReport(dark, 256, 192);
        Expect("f_set_pos_cal_report(dark 192 rows)", line.Line, 94);

        var notTiff = Focus.TiffCheck(new byte[16]);
        Expect("f_set_pos_tiff_check(zeros)", (int)notTiff.Refusal, (int)TiffRefusal.NotTiff);
        Console.WriteLine("  message \"{0}\"", notTiff.Message);

        return failures == 0 ? 0 : 1;
    }
}
