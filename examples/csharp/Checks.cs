// The checks of the C# binding against the library it loads, run by the
// tests under mono:
//
//   mono checks.exe LAYOUT    LAYOUT: the output of record_layout (examples/c)
//
// - every record's size and field offsets as the C compiler lays them out;
// - every C# code name against the library's own list (vornelfocus_code_name),
//   both ways;
// - the measures over arrays, which copy only the rows a measure reads,
//   against the same measures over the whole frame, in every pixel format;
// - the answers the C hosts know for the same inputs, the TIFF message
//   without its line feed, and a refused plan;
// - every import declared with the platform's own calling convention
//   (Winapi), never StdCall, which is right for the 32-bit DLL alone.
// Prints each failure and exits 1 when there is one.
using System;
using System.Collections.Generic;
using System.IO;
using System.Reflection;
using System.Runtime.InteropServices;
using System.Text;
using Vornelfocus;

static class Checks
{
    static int failures = 0;

    static void Expect(string what, object got, object known)
    {
        if (!got.Equals(known)) {
            Console.Error.WriteLine("checks: {0} gave {1}, expected {2}", what, got, known);
            failures++;
        }
    }

    static readonly Dictionary<string, Type> Records = new Dictionary<string, Type> {
        { "vornelfocus_image_header", typeof(ImageHeader) },
        { "vornelfocus_capture_report", typeof(CaptureReport) },
        { "vornelfocus_sweep_report", typeof(SweepReport) },
        { "vornelfocus_band", typeof(Band) },
        { "vornelfocus_scan_report", typeof(ScanReport) },
        { "vornelfocus_tiff_report", typeof(TiffReport) },
        { "vornelfocus_region", typeof(Region) },
        { "vornelfocus_autofocus_plan", typeof(AutofocusPlan) },
        { "vornelfocus_autofocus_step", typeof(AutofocusStep) },
    };

    const BindingFlags Fields = BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic;

    // rows_measured is RowsMeasured; the image header and the TIFF
    // report's raw message keep the C names.
    static string FieldName(Type record, string c)
    {
        if (record.GetField(c, Fields) != null) return c;
        var name = new StringBuilder();
        foreach (var part in c.Split('_'))
            name.Append(char.ToUpperInvariant(part[0])).Append(part.Substring(1));
        return name.ToString();
    }

    static void CheckLayout(string file)
    {
        var printed = new HashSet<string>();
        foreach (var line in File.ReadAllLines(file)) {
            var f = line.Split(' ');
            Type record;
            if (!Records.TryGetValue(f[0], out record)) {
                Expect("a C# record for " + f[0], false, true);
                continue;
            }
            if (f[1] == "-") {
                Expect("sizeof " + f[0], Marshal.SizeOf(record), int.Parse(f[3]));
                continue;
            }
            var name = FieldName(record, f[1]);
            printed.Add(record.Name + "." + name);
            if (record.GetField(name, Fields) == null)
                Expect(f[0] + "." + f[1] + " in C#", false, true);
            else
                Expect("offsetof " + f[0] + "." + f[1], Marshal.OffsetOf(record, name).ToInt64(),
                       long.Parse(f[2]));
        }
        foreach (var record in Records.Values)
            foreach (var field in record.GetFields(Fields))
                Expect(record.Name + "." + field.Name + " in the C record",
                       printed.Contains(record.Name + "." + field.Name), true);
    }

    // ExtendLower is extend_lower.
    static string Snake(string name)
    {
        var snake = new StringBuilder();
        foreach (var c in name) {
            if (char.IsUpper(c) && snake.Length > 0) snake.Append('_');
            snake.Append(char.ToLowerInvariant(c));
        }
        return snake.ToString();
    }

    // Every member of the enum is named as the library names its code, and
    // every code the library names in the range is a member.
    static void CheckNames(Kind kind, Type codes, IEnumerable<long> range)
    {
        var ours = new HashSet<long>();
        foreach (var member in Enum.GetValues(codes)) {
            long code = Convert.ToInt64(member);
            if (kind == Kind.Warning && code == 0) continue;
            ours.Add(code);
            Expect(string.Format("the library's name of {0}.{1}", codes.Name, member),
                   Library.Name(kind, code), Snake(member.ToString()));
            Expect(string.Format("words for {0}.{1}", codes.Name, member),
                   Library.Words(kind, code) != "", true);
        }
        foreach (var code in range) {
            var name = Library.Name(kind, code);
            if (name != "" && !ours.Contains(code))
                Expect(string.Format("{0} {1} ({2}) in {3}", kind, code, name, codes.Name), false, true);
        }
    }

    static IEnumerable<long> Span(long from, long to)
    {
        for (long c = from; c <= to; c++) yield return c;
    }

    static IEnumerable<long> Bits()
    {
        for (int b = 0; b < 32; b++) yield return 1L << b;
    }

    // A frame of width x height pixels of format with detail in both
    // directions, and the same frame as 16-bit samples (8-bit ones x 257).
    static Array Frame(int width, int height, PixelFormat format)
    {
        int n = width * height * Image.SamplesPerPixel(format);
        uint seed = 7;
        var wide = new ushort[n];
        var narrow = new byte[n];
        for (int i = 0; i < n; i++) {
            seed = seed * 1103515245 + 12345;
            int p = i / Image.SamplesPerPixel(format), x = p % width, y = p / width;
            narrow[i] = (byte)(100 + 60 * Math.Sin(x * 0.5) + 40 * Math.Sin(y * 0.3) + (seed >> 16) % 16);
            wide[i] = (ushort)(narrow[i] * 257);
        }
        return Image.BytesPerSample(format) == 2 ? (Array)wide : narrow;
    }

    static CaptureReport ByArray(Measure measure, Array frame, int width, int height,
                                 PixelFormat format, Region? region)
    {
        if (frame is ushort[])
            return Focus.MeasureReport(measure, (ushort[])frame, width, height, format, region);
        return Focus.MeasureReport(measure, (byte[])frame, width, height, format, region);
    }

    static CaptureReport WholeFrame(Measure measure, Array frame, int width, int height,
                                    PixelFormat format, Region? region)
    {
        var report = CaptureReport.New();
        using (var image = new Image(width, height, format)) {
            if (frame is ushort[]) image.CopyRows((ushort[])frame, height, 0);
            else image.CopyRows((byte[])frame, height, 0);
            if (region == null) {
                Native.MeasureReport(measure, 70, image.Header, IntPtr.Zero, ref report);
            } else {
                var r = region.Value;
                Native.MeasureReport(measure, 70, image.Header, ref r, ref report);
            }
        }
        return report;
    }

    static void CheckMeasures()
    {
        const int width = 300, height = 260;
        var regions = new Region?[] {
            null, new Region(0, 0, 300, 260), new Region(10, 50, 280, 120),
            new Region(20, 0, 256, 40), new Region(0, 200, 300, 60), new Region(0, 250, 300, 20)
        };
        var formats = new[] {
            PixelFormat.Mono16, PixelFormat.Mono8, PixelFormat.Rgb48, PixelFormat.Rgb24, PixelFormat.Rgbx32
        };
        foreach (Measure measure in Enum.GetValues(typeof(Measure)))
            foreach (var format in formats)
                foreach (var region in regions) {
                    var frame = Frame(width, height, format);
                    var what = string.Format("{0} {1} over {2}", measure, format,
                                             region == null ? "its own rows" : Describe(region.Value));
                    var got = ByArray(measure, frame, width, height, format, region);
                    var whole = WholeFrame(measure, frame, width, height, format, region);
                    Expect(what + ", rows copied against the whole frame", Describe(got), Describe(whole));
                    // An 8-bit sample counts as sample x 257.
                    if (format == PixelFormat.Mono8) {
                        var wide = ByArray(measure, Frame(width, height, PixelFormat.Mono16), width,
                                           height, PixelFormat.Mono16, region);
                        Expect(what + " against Mono16 x 257", Describe(got), Describe(wide));
                    }
                }
        // The fixed measure over its own rows is cal_fpal_report.
        var rgb = (ushort[])Frame(width, height, PixelFormat.Rgb48);
        var fpal = CaptureReport.New();
        using (var image = new Image(width, height, PixelFormat.Rgb48)) {
            image.CopyRows(rgb, height, 0);
            Native.CalFpalReport(70, image.Header, ref fpal);
        }
        Expect("ValueReport against cal_fpal_report on the whole frame",
               Describe(Focus.ValueReport(rgb, width, height)), Describe(fpal));
        Expect("Value against cal_fpal_report", Focus.Value(rgb, width, height), fpal.Value);
    }

    static string Describe(Region r)
    {
        return string.Format("({0}, {1}, {2} x {3})", r.Left, r.Top, r.Width, r.Height);
    }

    static string Describe(CaptureReport r)
    {
        return string.Format("value {0} width {1} height {2} rows {3} columns {4}-{5} mean {6} " +
                             "clipped {7} noise {8} warnings {9} verdict {10} cause {11} next {12}",
                             r.Value, r.Width, r.Height, r.RowsMeasured, r.FirstColumn, r.LastColumn,
                             r.MeanGreen, r.ClippedPermille, r.NoiseValue, r.Warnings, r.Verdict,
                             r.Cause, r.NextStep);
    }

    // Pixels of three samples: every green sample green, and in the odd
    // columns oddGreen.
    static ushort[] Columns(int width, int height, ushort green, ushort oddGreen)
    {
        var rgb = new ushort[width * height * 3];
        for (int p = 0; p < width * height; p++)
            rgb[3 * p + 1] = (p % 2 == 1) ? oddGreen : green;
        return rgb;
    }

    // The answers the C hosts (load_by_name) know for the same inputs.
    static void CheckKnownAnswers()
    {
        var columns = Columns(256, 100, 0, 1000);
        Expect("cal_fpal(70, columns)", Focus.Value(columns, 256, 100), 10000);
        Expect("cal_fpal(narrow)", Focus.Value(Columns(255, 100, 0, 0), 255, 100), Codes.TooSmall);
        Expect("cal_f_peak(interior peak)", Native.CalFPeak(0, 10, 10, 50, 20, 90, 30, 60, 40, 20), 21);
        Expect("cal_f_peak(no usable value)",
               Native.CalFPeak(0, -9999, 10, -9999, 20, -10000, 30, -9999, 40, -20000), Codes.NoPeak);
        var dark = Columns(256, 192, 0, 0);
        Expect("f_set_pos_cal(dark 192 rows)", Focus.Line(dark, 256, 192), 94);
        Expect("f_set_pos_cal(191 rows)", Focus.Line(Columns(256, 191, 0, 0), 256, 191), Codes.TooSmall);
        Expect("f_set_pos_cal_report(dark 192 rows)", Focus.LineReport(dark, 256, 192).Line, 94);

        Expect("f_set_pos(100 lines, open)", Native.FSetPos(0, new ushort[256 * 100 * 3], 3, 256, 100),
               Codes.ScanOpen);
        Expect("f_set_pos(92 lines, finish)", Native.FSetPos(1, new ushort[256 * 92 * 3], 3, 256, 92), 94);
        var scan = ScanReport.New();
        Expect("f_set_pos_report", Native.FSetPosReport(ref scan), 94);
        Expect("  rows stored", scan.RowsStored, 192);
        Expect("  chosen band's start line", scan.Bands[scan.ChosenBand].StartLine, 94);

        var sweep = Focus.Sweep(new[] { 0, 10, 20, 30, 40 }, new[] { 10, 50, 90, 60, 20 }, null);
        Expect("cal_f_peak_report(interior peak)", sweep.BestSetting, 21);
        Expect("  peak index", sweep.PeakIndex, 2);

        var notTiff = Focus.TiffCheck(new byte[16]);
        Expect("f_set_pos_tiff_check(zeros)", notTiff.Refusal, TiffRefusal.NotTiff);
        Expect("  its message", notTiff.Message, "This file isn't TIFF format.");
        Expect("  accepted: no message", TiffReport.New().Message, "");
    }

    static void CheckRun()
    {
        Expect("the library's version", Library.Version / 100, 1 * 100 + 2);
        var plans = new[] {
            new { Plan = AutofocusPlan.New(900, 1100, 3000, 0), Refusal = Result.BadTravel },
            new { Plan = AutofocusPlan.New(1100, 900, 0, 3000), Refusal = Result.BadRange },
            new { Plan = AutofocusPlan.New(900, 1100, 1000, 3000), Refusal = Result.BadRange },
        };
        foreach (var p in plans) {
            try {
                using (new AutofocusRun(p.Plan))
                    Expect("a plan of " + p.Plan.First + " to " + p.Plan.Last + " refused", false, true);
            } catch (VornelfocusException e) {
                Expect("the refusal of " + p.Plan.First + " to " + p.Plan.Last, e.Code, p.Refusal);
            }
        }
        // A run's first step is a capture inside the first sweep; the same
        // step again until it is fed; a frame too small is an exception.
        using (var run = new AutofocusRun(AutofocusPlan.New(900, 1100, 0, 3000))) {
            var step = run.Next();
            Expect("the first action", step.Action, AutofocusAction.Capture);
            Expect("the first setting inside the sweep", step.Setting >= 900 && step.Setting <= 1100, true);
            Expect("asked again", run.Next().Setting, step.Setting);
            try {
                run.Feed(step.Setting, new ushort[8 * 8], 8, 8, PixelFormat.Mono16);
                Expect("an 8 x 8 frame refused", false, true);
            } catch (VornelfocusException e) {
                Expect("an 8 x 8 frame", e.Code, Result.TooSmall);
            }
        }
    }

    // A frame fed from an array and the same frame in an Image the camera
    // filled give the same value and the same next step; the report counts
    // what was fed.
    static void CheckFeeds()
    {
        const int width = 320, height = 240;
        var plan = AutofocusPlan.New(900, 1100, 0, 3000);
        using (var fromArrays = new AutofocusRun(plan))
        using (var inPlace = new AutofocusRun(plan))
        using (var image = new Image(width, height, PixelFormat.Mono8)) {
            for (int capture = 0; capture < 5; capture++) {
                var step = fromArrays.Next();
                Expect("capture " + capture + " asked alike", inPlace.Next().Setting, step.Setting);
                var frame = (byte[])Frame(width, height, PixelFormat.Mono8);
                for (int i = 0; i < frame.Length; i++)
                    frame[i] = (byte)(frame[i] * 1000 / (1000 + Math.Abs(step.Setting - 1000)));
                image.CopyRows(frame, height, 0);
                Expect("capture " + capture + " fed in place",
                       inPlace.Feed(step.Setting, image),
                       fromArrays.Feed(step.Setting, frame, width, height, PixelFormat.Mono8));
            }
            Expect("the captures the report counts", fromArrays.Report().Count, 5);
            Expect("the next step after five", inPlace.Next().Setting, fromArrays.Next().Setting);
        }
    }

    // StdCall would unbalance the stack of every call into the 32-bit Linux
    // library, which is cdecl; Winapi is stdcall on 32-bit Windows only.
    static void CheckCallingConventions()
    {
        int imports = 0;
        foreach (MethodInfo method in typeof(Native).GetMethods(BindingFlags.Public |
                                                                BindingFlags.Static)) {
            var import = method.GetCustomAttribute<DllImportAttribute>();
            if (import == null) {
                continue;
            }
            imports++;
            Expect("the calling convention of " + import.EntryPoint, import.CallingConvention,
                   CallingConvention.Winapi);
        }
        Expect("imports declared", imports > 0, true);
    }

    static int Main(string[] args)
    {
        if (args.Length != 1) {
            Console.Error.WriteLine("usage: checks.exe RECORD_LAYOUT_OUTPUT");
            return 2;
        }
        CheckLayout(args[0]);
        CheckCallingConventions();
        CheckKnownAnswers();
        CheckNames(Kind.Result, typeof(Result), Span(-10000, 100));
        CheckNames(Kind.Verdict, typeof(Verdict), Span(-1, 64));
        CheckNames(Kind.Next, typeof(NextStep), Span(-1, 64));
        CheckNames(Kind.Warning, typeof(Warnings), Bits());
        CheckNames(Kind.Tiff, typeof(TiffRefusal), Span(-1, 64));
        CheckNames(Kind.Measure, typeof(Measure), Span(-1, 64));
        CheckNames(Kind.Action, typeof(AutofocusAction), Span(-1, 64));
        CheckNames(Kind.Phase, typeof(Phase), Span(-1, 64));
        CheckNames(Kind.Ending, typeof(Ending), Span(-1, 64));
        CheckMeasures();
        CheckRun();
        CheckFeeds();
        Console.WriteLine(failures == 0 ? "checks: all passed" : "checks: " + failures + " failed");
        return failures == 0 ? 0 : 1;
    }
}
