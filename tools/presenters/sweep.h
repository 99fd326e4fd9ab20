// A sweep, as the tool shows it (peak's five samples, and sweep's
// captures): the words of its warnings, cause and next step, its headline,
// the confidence in words, its JSON fields, its picture, the peak and sweep
// commands' text, CSV and documents, and the --help text of its warnings.
// The record is the library's (cal_f_peak_report's); the words are the
// tool's.
#ifndef VORNELFOCUS_TOOL_PRESENTERS_SWEEP_H
#define VORNELFOCUS_TOOL_PRESENTERS_SWEEP_H

#include "inputs/capture_list.h"
#include "measure/capture.h"
#include "measure/sweep.h"
#include "output/encoder.h"
#include "output/wording.h"
#include "parser/report_option.h"
#include "pictures/image_preview.h"

#include <string>
#include <vector>

namespace vftool {

// One line about one warning bit of the sweep. settings: those handed to
// cal_f_peak_report, in the caller's order (the record's indexes point
// into them).
std::string sweep_warning_message(unsigned int bit, const vornelfocus_sweep_report &sweep,
                                  const std::vector<int> &settings);

// What to do next, in words, with the range the record gives: "extend the
// sweep below 1000 (800 to 1000)", ...; empty for VORNELFOCUS_NEXT_NONE.
std::string next_step_message(const vornelfocus_sweep_report &sweep);

// The main cause of the verdict in a few words: "the captures are too dark
// (mean green 91 of 65535)". captures may be null.
std::string sweep_cause_phrase(const vornelfocus_sweep_report &sweep,
                               const vornelfocus_capture_report *captures,
                               const std::vector<int> &settings);

// "best setting 1210" when clear; otherwise the verdict, the main cause and
// the next step first: "failed: the captures are too dark (mean green 91 of
// 65535): raise the exposure; setting 1400 means nothing". captures is
// null, or holds the reports of the samples handed over, in their order.
std::string sweep_headline(const vornelfocus_sweep_report &sweep,
                           const vornelfocus_capture_report *captures,
                           const std::vector<int> &settings);

// The sweep's own warnings, lowest bit first (those of its captures are
// shown with each capture).
std::vector<worded_warning> sweep_warnings(const vornelfocus_sweep_report &sweep,
                                           const std::vector<int> &settings);

// The confidence figure in words: what its range means.
std::string confidence_words(int confidence_permille);

// The figure as a fraction with two decimals: 777 -> "0.78".
std::string confidence_figure(int confidence_permille);

// The headline of the sweep, with its captures' reports when it has them.
std::string headline_of(const sweep_judgement &sweep);

// Whether the library judged the sweep failed: its answer means nothing.
bool sweep_failed(const sweep_judgement &sweep);

// The sweep's own warnings.
std::vector<worded_warning> own_warnings(const sweep_judgement &sweep);

// "confidence: 0.78 (high: both ends lie far below the peak)"
std::string confidence_line(const vornelfocus_sweep_report &report);

// best_setting (null without a peak), has_peak, verdict, cause, next_step,
// headline, confidence (a fraction), confidence_permille,
// confidence_words, ratio, warnings.
void add_sweep_fields(const sweep_judgement &sweep, json *document);

// --help: the sweep's warnings, verdicts and the confidence figure.
std::string sweep_warnings_help();

// The peak command's five samples: their picture, the answer as text
// (the headline when not clear, the setting, the confidence) and its
// document (command, samples, the sweep's fields, picture, status, error).
picture_outcome draw_samples_picture(const std::string &path, const sweep_judgement &sweep);
void write_peak_text(const sweep_judgement &sweep, const picture_outcome &picture);
void write_peak_document(const sweep_judgement &sweep, const picture_outcome &picture, int status,
                         const std::string &error);

// The sweep command's captures: each listed capture, its measurement and
// its thumbnail (empty without a picture), the library's judgement, and
// why there is no answer when too few captures are usable.
struct sweep_run {
    std::vector<listed_capture> listed;
    std::vector<capture_measurement> captures;
    std::vector<image_preview> thumbnails;
    sweep_judgement sweep;
    std::string shortage; // why there is no answer: too few usable captures
};

// The most captures a sweep's picture draws one by one, each with its
// thumbnail and its row of the table; a longer sweep's picture draws the
// five used and their neighbours so (the plot still shows every capture),
// and a line tells how many more the tool's table lists.
constexpr std::size_t sweep_picture_most_captures = 12;

// Which of the run's captures (in setting order) its picture draws one by
// one: all of them, or the five used and their neighbours; from this the
// sweep keeps at most that many thumbnails.
std::vector<bool> pictured_captures(const sweep_run &run);

// The headline, the tool's own when too few captures could be used.
std::string sweep_run_headline(const sweep_run &run);

// A warning that several captures of the sweep share, said once: its code,
// the captures' indexes (in setting order) and a line for a person naming
// how many and their settings, with the first one's figures.
struct shared_warning {
    std::string code;
    std::vector<std::size_t> captures;
    std::string message;
};

// The captures' warnings grouped by code, in the order they first appear;
// a warning of one capture alone is a group of one, its message that
// capture's own.
std::vector<shared_warning> shared_capture_warnings(const sweep_run &run);

// On standard error: each capture that gave no value, then each group of
// warnings once (a group of one names its file).
void print_sweep_captures(const sweep_run &run);

// The peak picture of every capture, drawn also when the sweep fails.
picture_outcome draw_sweep_picture(const std::string &path, const sweep_run &run,
                                   const capture_options &options);

// The table (setting, value, the five marked *, file) and the answer; the
// CSV columns setting,value,used,file,error,warnings,best_setting,
// confidence,verdict,sweep_warnings; the document (command, span, decode,
// region, captures, five_settings, the sweep's fields, picture, status,
// error).
void write_sweep_text(const sweep_run &run, const picture_outcome &picture);
void write_sweep_csv(const sweep_run &run);
void write_sweep_document(const sweep_run &run, const capture_options &options,
                          const picture_outcome &picture, int status, const std::string &error);
json sweep_document(const sweep_run &run, const capture_options &options,
                    const picture_outcome &picture, int status, const std::string &error);

} // namespace vftool

#endif
