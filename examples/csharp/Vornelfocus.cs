// The vornelfocus library for C#: the declarations of every export and
// record of vornelfocus.h, the autofocus run as a disposable class, images
// in one pinned buffer (grey or colour), and the library's own names and
// words for every code.
//
// Add this file to the host's project and put vornelfocus.dll beside the
// program (of the host's bitness: the 32-bit DLL for an x86 process, the
// 64-bit one for x64). On Linux (mono) the library is libvornelfocus.so.1,
// named by the dllmap in the program's .config file.
//
// The scan functions (FSetPos, FSetPosTiff, FSetPosTiffSized, FSetPosReport,
// FSetPosCopy) share one process-wide scan: call them from one thread, one
// scan at a time. The others may be called from any thread; an autofocus
// run from one thread at a time.
using System;
using System.Runtime.InteropServices;

namespace Vornelfocus
{
    // Every export, under its own name. The calling convention is the
    // platform's own (CallingConvention.Winapi): stdcall on 32-bit Windows,
    // as the DLL is built, and cdecl on 32-bit Linux, as libvornelfocus.so.1
    // is; 64-bit targets have one convention. Naming StdCall here would
    // unbalance the stack on every call on 32-bit Linux.
    public static class Native
    {
        const string Library = "vornelfocus";
        const CallingConvention Call = CallingConvention.Winapi;

        [DllImport(Library, CallingConvention = Call, EntryPoint = "f_set_pos")]
        public static extern int FSetPos(int finish, ushort[] lines, int samplesPerPixel,
                                         int width, int lineCount);

        [DllImport(Library, CallingConvention = Call, EntryPoint = "f_set_pos_tiff")]
        public static extern int FSetPosTiff(int finish, byte[] tiff);

        [DllImport(Library, CallingConvention = Call, EntryPoint = "f_set_pos_tiff_sized")]
        public static extern int FSetPosTiffSized(int finish, byte[] tiff, uint size);

        [DllImport(Library, CallingConvention = Call, EntryPoint = "f_set_pos_cal")]
        public static extern int FSetPosCal(IntPtr image);

        [DllImport(Library, CallingConvention = Call, EntryPoint = "cal_fpal")]
        public static extern int CalFpal(int spanLevel, IntPtr image);

        [DllImport(Library, CallingConvention = Call, EntryPoint = "cal_f_peak")]
        public static extern int CalFPeak(int p1, int v1, int p2, int v2, int p3, int v3,
                                          int p4, int v4, int p5, int v5);

        [DllImport(Library, CallingConvention = Call, EntryPoint = "cal_fpal_report")]
        public static extern int CalFpalReport(int spanLevel, IntPtr image,
                                               ref CaptureReport report);

        [DllImport(Library, CallingConvention = Call, EntryPoint = "cal_f_peak_report")]
        public static extern int CalFPeakReport(int count, int[] settings, int[] values,
                                                [In] CaptureReport[] captures,
                                                ref SweepReport report);

        [DllImport(Library, CallingConvention = Call, EntryPoint = "f_set_pos_cal_report")]
        public static extern int FSetPosCalReport(IntPtr image, ref ScanReport report);

        [DllImport(Library, CallingConvention = Call, EntryPoint = "f_set_pos_report")]
        public static extern int FSetPosReport(ref ScanReport report);

        [DllImport(Library, CallingConvention = Call, EntryPoint = "f_set_pos_tiff_check")]
        public static extern int FSetPosTiffCheck(byte[] tiff, uint size, ref TiffReport report);

        [DllImport(Library, CallingConvention = Call, EntryPoint = "f_set_pos_copy")]
        public static extern int FSetPosCopy(IntPtr image, uint size);

        // region: a Region, or (the second form) IntPtr.Zero for the
        // measure's own rows.
        [DllImport(Library, CallingConvention = Call, EntryPoint = "vornelfocus_measure_report")]
        public static extern int MeasureReport(Measure measure, int spanLevel, IntPtr image,
                                               ref Region region, ref CaptureReport report);

        [DllImport(Library, CallingConvention = Call, EntryPoint = "vornelfocus_measure_report")]
        public static extern int MeasureReport(Measure measure, int spanLevel, IntPtr image,
                                               IntPtr region, ref CaptureReport report);

        [DllImport(Library, CallingConvention = Call, EntryPoint = "vornelfocus_autofocus_begin")]
        public static extern int AutofocusBegin(ref AutofocusPlan plan, out AutofocusHandle run);

        [DllImport(Library, CallingConvention = Call, EntryPoint = "vornelfocus_autofocus_next")]
        public static extern int AutofocusNext(AutofocusHandle run, ref AutofocusStep step);

        [DllImport(Library, CallingConvention = Call, EntryPoint = "vornelfocus_autofocus_feed")]
        public static extern int AutofocusFeed(AutofocusHandle run, int setting, IntPtr image);

        [DllImport(Library, CallingConvention = Call, EntryPoint = "vornelfocus_autofocus_report")]
        public static extern int AutofocusReport(AutofocusHandle run, ref SweepReport report);

        [DllImport(Library, CallingConvention = Call, EntryPoint = "vornelfocus_autofocus_end")]
        public static extern void AutofocusEnd(IntPtr run);

        [DllImport(Library, CallingConvention = Call, EntryPoint = "vornelfocus_version")]
        public static extern int Version();

        // Static text of the library: read with Marshal.PtrToStringAnsi,
        // never freed (a string return type would have the marshaller free it).
        [DllImport(Library, CallingConvention = Call, EntryPoint = "vornelfocus_code_name")]
        public static extern IntPtr CodeName(Kind kind, int code);

        [DllImport(Library, CallingConvention = Call, EntryPoint = "vornelfocus_code_words")]
        public static extern IntPtr CodeWords(Kind kind, int code);
    }

    // Fixed sizes the records and the exports share.
    public static class Codes
    {
        public const int ScanOpen = 0;
        public const int NoMemory = -1;
        public const int TooSmall = -10;
        public const int NoPeak = -9999;
        public const int MeasuredRows = 100;
        public const int NarrowestImage = 256;
        public const int PeakSamples = 5;
        public const int BandCount = 80;
        public const int ScanWidth = 256;
        public const int NoSetting = -9999; // a step's BestSetting before any
        public const int DefaultBudget = 30;
        public const int MostBudget = 1000;
    }

    // The kinds of code the library names (Library.Name, Library.Words).
    public enum Kind
    {
        Result = 1, Verdict = 2, Next = 3, Warning = 4, Tiff = 5, Measure = 6, Action = 7,
        Phase = 8, Ending = 9
    }

    // The results with a meaning of their own.
    public enum Result
    {
        ScanOpen = 0, NoMemory = -1, TooSmall = -10, NoPeak = -9999, BadArgument = -20,
        BadMeasure = -21, BadRegion = -22, BadTravel = -23, BadRange = -24, BadBudget = -25,
        BadExposure = -26, RunOver = -27
    }

    public enum Verdict { Clear = 0, Doubtful = 1, Failed = 2 }

    public enum NextStep
    {
        None = 0, ExtendLower = 1, ExtendHigher = 2, RaiseExposure = 3, LowerExposure = 4,
        MoveRegion = 5, Widen = 6, Refine = 7
    }

    [Flags]
    public enum Warnings : uint
    {
        None = 0,
        Clipped = 0x00000001, Dark = 0x00000002, NoDetail = 0x00000004, FewRows = 0x00000008,
        TooNarrow = 0x00000010, NoMemory = 0x00000020, Samples = 0x00000040, Bits = 0x00000080,
        Flat = 0x00000100, WeakPeak = 0x00000200, AtEnd = 0x00000400, Tie = 0x00000800,
        NotSinglePeak = 0x00001000, FewSamples = 0x00002000, AllZero = 0x00004000,
        NoSharpBand = 0x00010000, TooFewRows = 0x00020000, LinesDropped = 0x00040000,
        TiffRefused = 0x00080000
    }

    public enum TiffRefusal
    {
        Accepted = 0, NotTiff = 1, TooManyColors = 2, BitsNotShort = 3, BitSizesDiffer = 4,
        Compressed = 5, NotRgb = 6, StripFormat = 7, Planes = 8, NoStripOffset = 9,
        NoWidth = 10, Outside = 11
    }

    public enum Measure { Fixed = 0, Gradient = 1 }

    // What the host is to do (a step's Action).
    public enum AutofocusAction { Capture = 1, Move = 2, Failed = 3 }

    // Where the run is (a step's Phase).
    public enum Phase { Coarse = 1, Extend = 2, Widen = 3, Fine = 4, Exposure = 5, Region = 6, Done = 7 }

    // How a run ended (a step's Ending; None while it goes on).
    public enum Ending { None = 0, Focused = 1, Budget = 2, Travel = 3, Exposure = 4, NoDetail = 5, NoPeak = 6 }

    // The library as loaded: its version, and its own names and words for
    // every code (to show a person; a program compares the enums).
    public static class Library
    {
        // major x 10000 + minor x 100 + patch.
        public static int Version { get { return Native.Version(); } }

        public static string VersionText
        {
            get {
                int v = Native.Version();
                return string.Format("{0}.{1}.{2}", v / 10000, v / 100 % 100, v % 100);
            }
        }

        // The code's short name ("extend_lower"); "" for a code the kind lacks.
        public static string Name(Kind kind, long code)
        {
            return Marshal.PtrToStringAnsi(Native.CodeName(kind, unchecked((int)code))) ?? "";
        }

        // The code's plain words ("the focus may lie below the sweep").
        public static string Words(Kind kind, long code)
        {
            return Marshal.PtrToStringAnsi(Native.CodeWords(kind, unchecked((int)code))) ?? "";
        }
    }

    // A refusal or an error result of the library, with its own words.
    public class VornelfocusException : Exception
    {
        public readonly Result Code;

        public VornelfocusException(int code, string what)
            : base(string.Format("{0}: {1} ({2})", what, Library.Words(Kind.Result, code),
                                 Library.Name(Kind.Result, code)))
        {
            Code = (Result)code;
        }
    }

    // The records, field for field as in vornelfocus.h. Set Size from
    // Marshal.SizeOf before a call (the New() of each does).
    [StructLayout(LayoutKind.Sequential)]
    public struct ImageHeader
    {
        public uint biSize;
        public int biWidth;
        public int biHeight;
        public ushort biPlanes;
        public ushort biBitCount;
        public uint biCompression;
        public uint biSizeImage;
        public int biXPelsPerMeter;
        public int biYPelsPerMeter;
        public uint biClrUsed;
        public uint biClrImportant;
    }

    // Columns Left to Left + Width - 1, rows Top to Top + Height - 1.
    [StructLayout(LayoutKind.Sequential)]
    public struct Region
    {
        public int Left;
        public int Top;
        public int Width;
        public int Height;

        public Region(int left, int top, int width, int height)
        {
            Left = left;
            Top = top;
            Width = width;
            Height = height;
        }
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct CaptureReport
    {
        public int Size;
        public int Value;
        public int Width;
        public int Height;
        public int RowsMeasured;
        public int FirstColumn;
        public int LastColumn;
        public int MeanGreen;
        public int ClippedPermille;
        public int NoiseValue;
        public Warnings Warnings;
        public Verdict Verdict;
        public Warnings Cause;
        public NextStep NextStep;

        public static CaptureReport New()
        {
            return new CaptureReport { Size = Marshal.SizeOf(typeof(CaptureReport)) };
        }
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct SweepReport
    {
        public int Size;
        public int BestSetting;
        public int HasPeak;
        public int Count;
        public int UsedCount;
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 5)]
        public int[] Used;
        public Verdict Verdict;
        public Warnings Cause;
        public NextStep NextStep;
        public int NextFrom;
        public int NextTo;
        public int ConfidencePermille;
        public Warnings Warnings;
        public int PeakIndex;
        public int HighestValue;
        public int LowestValue;
        public int RatioPermille;

        public static SweepReport New()
        {
            return new SweepReport { Size = Marshal.SizeOf(typeof(SweepReport)), Used = new int[5] };
        }
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct Band
    {
        public int StartLine;
        public int Reserved;
        public double Brightness;
        public double Sharpness;
        public double MeasuredWeight;
        public double FinalWeight;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct ScanReport
    {
        public int Size;
        public int Line;
        public Verdict Verdict;
        public Warnings Cause;
        public NextStep NextStep;
        public Warnings Warnings;
        public int HasScan;
        public int ScanOpen;
        public int OpenRows;
        public int Rows;
        public int Width;
        public int RowsStored;
        public int LinesDropped;
        public int TiffRefused;
        public TiffRefusal LastRefusal;
        public int BandCount;
        public int ChosenBand;
        public int SharpestBand;
        public double SharpnessThreshold;
        public double MeanSharpness;
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 80)]
        public Band[] Bands;

        public static ScanReport New()
        {
            return new ScanReport { Size = Marshal.SizeOf(typeof(ScanReport)), Bands = new Band[80] };
        }
    }

    [StructLayout(LayoutKind.Sequential, CharSet = CharSet.Ansi)]
    public struct TiffReport
    {
        public int Size;
        public TiffRefusal Refusal;
        public int Width;
        public int Height;
        public int SamplesPerPixel;
        public int BitsPerSample;
        public int Rows;
        public Warnings Warnings;
        // The reader's line, line feed and all, as the library writes it.
        [MarshalAs(UnmanagedType.ByValTStr, SizeConst = 96)]
        string message;
        public uint FirstRowOffset;

        // The refusal's message without its line feed ("" when accepted).
        public string Message { get { return (message ?? "").TrimEnd('\n'); } }

        public static TiffReport New()
        {
            return new TiffReport { Size = Marshal.SizeOf(typeof(TiffReport)) };
        }
    }

    // What the host asks of an autofocus run. Fields left 0 take the
    // library's defaults (a budget of 30 captures, the fixed measure, the
    // exposure between 1/16 and 16 times the first capture's, the measure's
    // own region); New() chooses the gradient measure, as the Python module
    // does.
    [StructLayout(LayoutKind.Sequential)]
    public struct AutofocusPlan
    {
        public int Size;
        public int First;    // the first sweep: the host's guess
        public int Last;
        public int Lowest;   // the motor's travel: nothing is asked outside it
        public int Highest;
        public int Budget;   // captures at most, 5 to 1000 (0: 30)
        public Measure Measure;
        public int SpanLevel;
        public int ExposureFixed; // 1: the host cannot change the exposure
        public int ExposureLowestPermille;
        public int ExposureHighestPermille;
        public int Resolution; // the motor's finest step worth taking (0: 1)
        public Region Region;  // where to measure first (Width 0: the measure's own)

        public static AutofocusPlan New(int first, int last, int lowest, int highest,
                                        Measure measure = Measure.Gradient)
        {
            return new AutofocusPlan {
                Size = Marshal.SizeOf(typeof(AutofocusPlan)), First = first, Last = last,
                Lowest = lowest, Highest = highest, Measure = measure
            };
        }
    }

    // What the host is to do next, and the run's state.
    [StructLayout(LayoutKind.Sequential)]
    public struct AutofocusStep
    {
        public int Size;
        public AutofocusAction Action;
        public int Setting;          // where to capture, or where to move
        public int ExposurePermille; // the capture's exposure, per mille of the first's
        public int Captures;         // captures fed so far
        public int Budget;
        public Phase Phase;
        public Ending Ending;
        public Verdict Verdict;
        public Warnings Cause;
        public NextStep NextStep;
        public int NextFrom;
        public int NextTo;
        public int BestSetting;      // Codes.NoSetting: none yet
        public int ConfidencePermille;
        public Warnings Warnings;
        public Region Region;        // the part of the frame measured

        public static AutofocusStep New()
        {
            return new AutofocusStep { Size = Marshal.SizeOf(typeof(AutofocusStep)) };
        }

        // The library's words for the step's codes.
        public string ActionWords { get { return Library.Words(Kind.Action, (int)Action); } }
        public string PhaseWords { get { return Library.Words(Kind.Phase, (int)Phase); } }
        public string EndingWords { get { return Library.Words(Kind.Ending, (int)Ending); } }
        public string VerdictWords { get { return Library.Words(Kind.Verdict, (int)Verdict); } }
        public string CauseWords { get { return Library.Words(Kind.Warning, (uint)Cause); } }
        public string NextStepWords { get { return Library.Words(Kind.Next, (int)NextStep); } }

        // The step in one sentence of the library's words, as the Python
        // module's step.message says it.
        public string Message
        {
            get {
                string text;
                if (Action == AutofocusAction.Capture) {
                    text = "capture at " + Setting;
                    if (ExposurePermille != 1000)
                        text += string.Format(" with the exposure at {0} per mille of the first", ExposurePermille);
                    text += " (" + PhaseWords + ")";
                } else if (Action == AutofocusAction.Move) {
                    text = string.Format("move to {0}, {1}", Setting, Library.Name(Kind.Verdict, (int)Verdict));
                    if (Cause != Warnings.None) text += ": " + CauseWords;
                } else {
                    text = "failed: " + EndingWords;
                    if (Cause != Warnings.None) text += ": " + CauseWords;
                }
                return string.Format("{0}, after {1} of {2} captures", text, Captures, Budget);
            }
        }
    }

    // The run's handle: vornelfocus_autofocus_end frees it, also when the
    // host forgets to dispose the run.
    public sealed class AutofocusHandle : SafeHandle
    {
        public AutofocusHandle() : base(IntPtr.Zero, true) { }

        public override bool IsInvalid { get { return handle == IntPtr.Zero; } }

        protected override bool ReleaseHandle()
        {
            Native.AutofocusEnd(handle);
            return true;
        }
    }

    // The forms of pixel the library reads, by their biBitCount: grey
    // samples (Mono16 little-endian, Mono8 counted as sample x 257), or
    // colour with green the second sample.
    public enum PixelFormat { Mono8 = 8, Mono16 = 16, Rgb24 = 24, Rgbx32 = 32, Rgb48 = 48 }

    // An image in one pinned buffer as the library reads it: the 40-byte
    // header, then rows of Width pixels with no gap. A camera's SDK may
    // write its frame straight into Pixels (RowBytes x Height bytes); or
    // CopyRows takes rows from a ushort[] or byte[]. Dispose it (using)
    // when done; the library only reads it during a call.
    public sealed class Image : IDisposable
    {
        public const int HeaderBytes = 40;
        byte[] buffer;
        GCHandle pin;

        public int Width { get; private set; }
        public int Height { get; private set; }
        public PixelFormat Format { get; private set; }

        public Image(int width, int height, PixelFormat format)
        {
            Shape(width, height, format);
        }

        public static int SamplesPerPixel(PixelFormat format)
        {
            switch (format) {
            case PixelFormat.Mono8: case PixelFormat.Mono16: return 1;
            case PixelFormat.Rgb24: case PixelFormat.Rgb48: return 3;
            case PixelFormat.Rgbx32: return 4;
            }
            throw new ArgumentException("not a PixelFormat: " + format);
        }

        public static int BytesPerSample(PixelFormat format)
        {
            return format == PixelFormat.Mono16 || format == PixelFormat.Rgb48 ? 2 : 1;
        }

        public int RowBytes { get { return Width * SamplesPerPixel(Format) * BytesPerSample(Format); } }

        // The header, to hand to the library.
        public IntPtr Header { get { return pin.AddrOfPinnedObject(); } }

        public IntPtr Pixels { get { return Header + HeaderBytes; } }

        // Makes the image width x height of format, keeping the buffer
        // when it is large enough (a host feeding frames of one size
        // allocates once).
        public void Shape(int width, int height, PixelFormat format)
        {
            SamplesPerPixel(format);
            if (width < 0 || height < 0)
                throw new ArgumentException(string.Format("an image of {0} x {1}", width, height));
            long bytes = HeaderBytes + (long)width * height * SamplesPerPixel(format) * BytesPerSample(format);
            if (bytes > int.MaxValue)
                throw new ArgumentException(string.Format("an image of {0} x {1} is too large", width, height));
            if (buffer == null || buffer.Length < bytes || !pin.IsAllocated) {
                if (pin.IsAllocated) pin.Free();
                buffer = new byte[bytes];
                pin = GCHandle.Alloc(buffer, GCHandleType.Pinned);
            }
            Width = width;
            Height = height;
            Format = format;
            var header = new ImageHeader {
                biSize = HeaderBytes, biWidth = width, biHeight = height, biPlanes = 1,
                biBitCount = (ushort)format
            };
            Marshal.StructureToPtr(header, Header, false);
        }

        // Copies rows firstRow to firstRow + Height - 1 of a frame of this
        // image's width and format (samples of 16 bits) to its rows.
        public void CopyRows(ushort[] frame, int frameHeight, int firstRow)
        {
            if (BytesPerSample(Format) != 2)
                throw new ArgumentException(Format + " has 8-bit samples: give a byte[]");
            CopyRows((Array)frame, frame == null ? 0 : frame.Length, frameHeight, firstRow);
        }

        // The same for 8-bit samples.
        public void CopyRows(byte[] frame, int frameHeight, int firstRow)
        {
            if (BytesPerSample(Format) != 1)
                throw new ArgumentException(Format + " has 16-bit samples: give a ushort[]");
            CopyRows((Array)frame, frame == null ? 0 : frame.Length, frameHeight, firstRow);
        }

        void CopyRows(Array frame, int length, int frameHeight, int firstRow)
        {
            if (frame == null) throw new ArgumentNullException("frame");
            long samples = (long)Width * frameHeight * SamplesPerPixel(Format);
            if (length != samples)
                throw new ArgumentException(string.Format(
                    "the frame holds {0} samples, not {1} x {2} x {3}", length, Width, frameHeight,
                    SamplesPerPixel(Format)));
            if (firstRow < 0 || firstRow + Height > frameHeight)
                throw new ArgumentException(string.Format(
                    "rows {0} to {1} lie outside a frame of {2}", firstRow, firstRow + Height - 1,
                    frameHeight));
            Buffer.BlockCopy(frame, firstRow * RowBytes, buffer, HeaderBytes, Height * RowBytes);
        }

        public void Dispose()
        {
            if (pin.IsAllocated) pin.Free();
            GC.SuppressFinalize(this);
        }

        // A pinned buffer is never collected: one left undisposed is
        // unpinned when the image is.
        ~Image()
        {
            if (pin.IsAllocated) pin.Free();
        }
    }

    // An autofocus run: ask Next() what to do, capture, Feed() what you got,
    // until the step's Action is Move (move there) or Failed (leave the
    // focus; Ending and Cause say why).
    //
    //     using (var run = new AutofocusRun(AutofocusPlan.New(900, 1100, 0, 3000))) {
    //         var step = run.Next();
    //         for (; step.Action == AutofocusAction.Capture; step = run.Next())
    //             run.Feed(step.Setting, Capture(step.Setting, step.ExposurePermille), width, height,
    //                      PixelFormat.Mono16);
    //         if (step.Action == AutofocusAction.Move) MoveTo(step.Setting);
    //     }
    public sealed class AutofocusRun : IDisposable
    {
        readonly AutofocusHandle run;
        Image frame; // the copy of a frame fed from an array, kept for the next

        // Throws VornelfocusException when the library refuses the plan.
        public AutofocusRun(AutofocusPlan plan)
        {
            plan.Size = Marshal.SizeOf(typeof(AutofocusPlan));
            int status = Native.AutofocusBegin(ref plan, out run);
            if (status != 0) throw new VornelfocusException(status, "the autofocus plan");
        }

        public AutofocusStep Next()
        {
            var step = AutofocusStep.New();
            Check(Native.AutofocusNext(run, ref step), "the next step");
            return step;
        }

        // Feeds a capture taken at setting; answers its focus value. The
        // image is read during the call only, in place.
        public int Feed(int setting, Image image)
        {
            if (image == null) throw new ArgumentNullException("image");
            return Check(Native.AutofocusFeed(run, setting, image.Header), "the capture");
        }

        // Feeds a frame of 16-bit samples (Mono16 or Rgb48). The run may look
        // for detail anywhere in the frame, so the whole frame is copied,
        // into a buffer the run keeps for the next capture; a host whose
        // camera writes into an Image's Pixels feeds that instead, with no copy.
        public int Feed(int setting, ushort[] samples, int width, int height, PixelFormat format)
        {
            Frame(width, height, format).CopyRows(samples, height, 0);
            return Feed(setting, frame);
        }

        // The same for 8-bit samples (Mono8, Rgb24, Rgbx32).
        public int Feed(int setting, byte[] samples, int width, int height, PixelFormat format)
        {
            Frame(width, height, format).CopyRows(samples, height, 0);
            return Feed(setting, frame);
        }

        // The run's judgement so far, as a sweep report.
        public SweepReport Report()
        {
            var report = SweepReport.New();
            Check(Native.AutofocusReport(run, ref report), "the report");
            return report;
        }

        public void Dispose()
        {
            run.Dispose();
            if (frame != null) frame.Dispose();
        }

        Image Frame(int width, int height, PixelFormat format)
        {
            if (frame == null) frame = new Image(width, height, format);
            else frame.Shape(width, height, format);
            return frame;
        }

        static int Check(int result, string what)
        {
            if (result < 0) throw new VornelfocusException(result, what);
            return result;
        }
    }

    // The calls a host makes most, on frames in arrays. Each copies only the
    // rows its function reads into a pinned image: the first 100 rows for
    // cal_fpal and the fixed measure, a region's rows (and one row on either
    // side, where the frame has it) for a measure over a region. The image
    // is kept for the next call on the same thread.
    public static class Focus
    {
        // Rows of the frame around a region that a measure may read.
        const int RegionMargin = 1;

        public static int Value(ushort[] rgb, int width, int height, int spanLevel = 70)
        {
            var image = Rows(rgb, width, height, PixelFormat.Rgb48, 0, Math.Min(height, Codes.MeasuredRows));
            return Native.CalFpal(spanLevel, image.Header);
        }

        public static CaptureReport ValueReport(ushort[] rgb, int width, int height,
                                                int spanLevel = 70)
        {
            var report = CaptureReport.New();
            var image = Rows(rgb, width, height, PixelFormat.Rgb48, 0, Math.Min(height, Codes.MeasuredRows));
            Native.CalFpalReport(spanLevel, image.Header, ref report);
            report.Height = height;
            return report;
        }

        // vornelfocus_measure_report over a frame of 16-bit samples (Mono16
        // or Rgb48); region null: the measure's own rows.
        public static CaptureReport MeasureReport(Measure measure, ushort[] samples, int width,
                                                  int height, PixelFormat format,
                                                  Region? region = null, int spanLevel = 70)
        {
            return MeasureReport(measure, (Array)samples, width, height, format, region, spanLevel);
        }

        // The same for 8-bit samples (Mono8, Rgb24, Rgbx32).
        public static CaptureReport MeasureReport(Measure measure, byte[] samples, int width,
                                                  int height, PixelFormat format,
                                                  Region? region = null, int spanLevel = 70)
        {
            return MeasureReport(measure, (Array)samples, width, height, format, region, spanLevel);
        }

        static CaptureReport MeasureReport(Measure measure, Array samples, int width, int height,
                                           PixelFormat format, Region? region, int spanLevel)
        {
            var report = CaptureReport.New();
            int first = 0, rows = height;
            if (region == null) {
                if (measure == Measure.Fixed) rows = Math.Min(height, Codes.MeasuredRows);
                var image = Rows(samples, width, height, format, first, rows);
                Native.MeasureReport(measure, spanLevel, image.Header, IntPtr.Zero, ref report);
            } else {
                var r = region.Value;
                // A region inside the frame: its rows and the margin; any
                // other is handed over whole with the frame, for the
                // library to refuse.
                if (r.Left >= 0 && r.Top >= 0 && r.Width > 0 && r.Height > 0 &&
                    r.Left <= width - r.Width && r.Top <= height - r.Height) {
                    first = Math.Max(0, r.Top - RegionMargin);
                    rows = Math.Min(height, r.Top + r.Height + RegionMargin) - first;
                    r.Top -= first;
                }
                var image = Rows(samples, width, height, format, first, rows);
                Native.MeasureReport(measure, spanLevel, image.Header, ref r, ref report);
            }
            report.Height = height;
            return report;
        }

        public static int Line(ushort[] rgb, int width, int height)
        {
            return Native.FSetPosCal(Rows(rgb, width, height, PixelFormat.Rgb48, 0, height).Header);
        }

        public static ScanReport LineReport(ushort[] rgb, int width, int height)
        {
            var report = ScanReport.New();
            var image = Rows(rgb, width, height, PixelFormat.Rgb48, 0, height);
            Native.FSetPosCalReport(image.Header, ref report);
            return report;
        }

        public static SweepReport Sweep(int[] settings, int[] values, CaptureReport[] captures)
        {
            if (settings.Length != values.Length || (captures != null && captures.Length != values.Length))
                throw new ArgumentException("settings, values and captures must be as many");
            var report = SweepReport.New();
            Native.CalFPeakReport(settings.Length, settings, values, captures, ref report);
            return report;
        }

        public static TiffReport TiffCheck(byte[] tiff)
        {
            var report = TiffReport.New();
            Native.FSetPosTiffCheck(tiff, (uint)tiff.Length, ref report);
            return report;
        }

        // The rows copied last on this thread: the buffer is kept for the
        // next call (a fresh one a call would cost more than the copy).
        [ThreadStatic] static Image copied;

        // rows first to first + rows - 1 of the frame, in the thread's image.
        static Image Rows(Array frame, int width, int height, PixelFormat format, int first, int rows)
        {
            if (copied == null) copied = new Image(width, rows, format);
            else copied.Shape(width, rows, format);
            if (frame is ushort[]) copied.CopyRows((ushort[])frame, height, first);
            else copied.CopyRows(frame as byte[], height, first);
            return copied;
        }
    }
}
