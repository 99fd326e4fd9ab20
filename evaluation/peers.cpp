/*
 * Measures the sharpness of a capture's green channel with four OpenCV measures, each over two
 * regions. measure_peers builds one matrix of the whole frame, cuts the measured rows from it and
 * passes both to peer_measure. Names and results share one numbering, so the enum, the name table
 * and the index arithmetic must change together.
 */
#include "peers.h"

#include "simulate.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace vfeval {

namespace {

enum peer {
    laplacian,  // variance of the Laplacian
    tenengrad,  // mean of the squared Sobel gradient
    brenner,    // mean squared difference of samples two columns apart
    normalised, // variance over the mean
};
constexpr int peer_count = 4;

double peer_measure(peer which, const cv::Mat &green)
{
    switch (which) {
    case laplacian: {
        cv::Mat lap;
        cv::Laplacian(green, lap, CV_64F);
        cv::Scalar mean, deviation;
        cv::meanStdDev(lap, mean, deviation);
        return deviation[0] * deviation[0];
    }
    case tenengrad: {
        cv::Mat gx, gy;
        cv::Sobel(green, gx, CV_64F, 1, 0, 3);
        cv::Sobel(green, gy, CV_64F, 0, 1, 3);
        return cv::mean(gx.mul(gx) + gy.mul(gy))[0];
    }
    case brenner: {
        // Two overlapping views on the same data, so nothing is copied: pixel x + 2 is set against
        // pixel x. The matrix must be more than two columns wide.
        const cv::Mat right = green.colRange(2, green.cols),
                      left = green.colRange(0, green.cols - 2);
        const cv::Mat d = right - left;
        return cv::mean(d.mul(d))[0];
    }
    default: {
        cv::Scalar mean, deviation;
        cv::meanStdDev(green, mean, deviation);
        // A black region has a mean of 0, which must not become the divisor.
        return mean[0] > 0 ? deviation[0] * deviation[0] / mean[0] : 0;
    }
    }
}

} // namespace

const char *measure_name(int measure)
{
    static const char *names[measure_count] = {
        "fixed method (cal_fpal)",
        "variance of Laplacian, measured rows",
        "variance of Laplacian, whole frame",
        "Tenengrad, measured rows",
        "Tenengrad, whole frame",
        "Brenner, measured rows",
        "Brenner, whole frame",
        "normalised variance, measured rows",
        "normalised variance, whole frame",
    };
    return names[measure];
}

void measure_peers(const capture_image &capture, double measures[measure_count])
{
    cv::Mat green(capture.height, capture.width, CV_64F);
    for (int y = 0; y < capture.height; ++y) {
        double *row = green.ptr<double>(y);
        for (int x = 0; x < capture.width; ++x)
            row[x] = capture.green(x, y);
    }
    // The measured rows: the first 100, over the columns of cal_fpal's
    // default span (the middle four fifths).
    const int margin = capture.width / 10;
    const int rows =
        capture.height < VORNELFOCUS_MEASURED_ROWS ? capture.height : VORNELFOCUS_MEASURED_ROWS;
    // At a width of 640 the margin is 64 and columns 64 to 575 remain. The clone matters: OpenCV
    // filters on a view into a larger matrix read the pixels around it at the border, and the
    // result would then depend on rows and columns outside the region.
    const cv::Mat measured = green(cv::Rect(margin, 0, capture.width - 2 * margin, rows)).clone();
    for (int p = 0; p < peer_count; ++p) {
        // Slot 0 is left to the fixed method, then each peer takes two: Tenengrad, p = 1, fills 3
        // and 4.
        measures[1 + 2 * p] = peer_measure(static_cast<peer>(p), measured);
        measures[2 + 2 * p] = peer_measure(static_cast<peer>(p), green);
    }
}

} // namespace vfeval
