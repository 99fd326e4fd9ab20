// The vornelfocus library for C#: the declarations of every export and
// record of vornelfocus.h, and a small wrapper that builds the 48-bit image
// from a ushort[] as one pinned buffer.
//
// Add this file to the host's project and put vornelfocus.dll beside the
// program (of the host's bitness: the 32-bit DLL for an x86 process, the
// 64-bit one for x64). On Linux (mono) the library is libvornelfocus.so.1,
// named by the dllmap in the program's .config file.
//
// The scan functions (FSetPos, FSetPosTiff, FSetPosTiffSized, FSetPosReport,
// FSetPosCopy) share one process-wide scan: call them from one thread, one
// scan at a time. The others may be called from any thread.
using System;
using System.Runtime.InteropServices;

namespace Vornelfocus
{
    // Every export, under its own name, with the standard calling
    // convention of 32-bit Windows (on 64-bit targets it is the only one).
    public static class Native
    {
        const string Library = "vornelfocus";
        const CallingConvention Call = CallingConvention.StdCall;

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
    }

    // The results with a meaning of their own, and the header's codes.
    public static class Codes
    {
        public const int ScanOpen = 0;
        public const int NoMemory = -1;
        public const int TooSmall = -10;
        public const int NoPeak = -9999;
        public const int PeakSamples = 5;
        public const int BandCount = 80;
        public const int ScanWidth = 256;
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
        [MarshalAs(UnmanagedType.ByValTStr, SizeConst = 96)]
        public string Message;
        public uint FirstRowOffset;

        public static TiffReport New()
        {
            return new TiffReport { Size = Marshal.SizeOf(typeof(TiffReport)) };
        }
    }

    // A 48-bit image in one pinned buffer: the 40-byte header, then red,
    // green and blue of each pixel, rows in order. Dispose it (using) when
    // done; the library only reads it during a call.
    public sealed class Image48 : IDisposable
    {
        const int HeaderSamples = 20; // 40 bytes
        readonly ushort[] buffer;
        GCHandle pin;

        // rgb holds width x height pixels of three samples each.
        public Image48(ushort[] rgb, int width, int height)
        {
            if (rgb == null) throw new ArgumentNullException("rgb");
            if (width < 0 || height < 0 || (long)width * height * 3 != rgb.Length)
                throw new ArgumentException(string.Format(
                    "rgb holds {0} samples, not 3 x {1} x {2}", rgb.Length, width, height));
            buffer = new ushort[HeaderSamples + rgb.Length];
            var header = new ImageHeader {
                biSize = 40, biWidth = width, biHeight = height, biPlanes = 1, biBitCount = 48
            };
            pin = GCHandle.Alloc(buffer, GCHandleType.Pinned);
            Marshal.StructureToPtr(header, pin.AddrOfPinnedObject(), false);
            Array.Copy(rgb, 0, buffer, HeaderSamples, rgb.Length);
        }

        public IntPtr Pointer { get { return pin.AddrOfPinnedObject(); } }

        public void Dispose()
        {
            if (pin.IsAllocated) pin.Free();
        }
    }

    // The calls a host makes most, on ushort[] images.
    public static class Focus
    {
        public static int Value(ushort[] rgb, int width, int height, int spanLevel = 70)
        {
            using (var image = new Image48(rgb, width, height))
                return Native.CalFpal(spanLevel, image.Pointer);
        }

        public static CaptureReport ValueReport(ushort[] rgb, int width, int height,
                                                int spanLevel = 70)
        {
            var report = CaptureReport.New();
            using (var image = new Image48(rgb, width, height))
                Native.CalFpalReport(spanLevel, image.Pointer, ref report);
            return report;
        }

        public static int Line(ushort[] rgb, int width, int height)
        {
            using (var image = new Image48(rgb, width, height))
                return Native.FSetPosCal(image.Pointer);
        }

        public static ScanReport LineReport(ushort[] rgb, int width, int height)
        {
            var report = ScanReport.New();
            using (var image = new Image48(rgb, width, height))
                Native.FSetPosCalReport(image.Pointer, ref report);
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
    }
}
