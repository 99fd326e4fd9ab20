// A capture, as the tool shows it (value, and each capture of a sweep):
// the words of its warnings, cause and next step, its headline, its line
// on standard error, its JSON object, the value command's table, CSV and
// document, and the --help text of the capture warnings. The record is the
// library's (cal_fpal_report's); the words are the tool's.
#ifndef VORNELFOCUS_TOOL_PRESENTERS_CAPTURE_H
#define VORNELFOCUS_TOOL_PRESENTERS_CAPTURE_H

#include "measure/capture.h"
#include "output/encoder.h"
#include "output/wording.h"

#include <string>
#include <vector>

namespace vftool {

// One line about one warning bit, with the figures of the record.
std::string capture_warning_message(unsigned int bit, const vornelfocus_capture_report &capture);

// What to do next, in words: "raise the exposure", ...; empty for
// VORNELFOCUS_NEXT_NONE.
std::string capture_next_step_message(int next_step);

// The main cause of the verdict in a few words: "the capture is too dark
// (mean green 91 of 65535)".
std::string capture_cause_phrase(const vornelfocus_capture_report &capture);

// "value 7000" when clear; otherwise the verdict, the main cause and the
// next step first: "doubtful: the capture is too dark (...): raise the
// exposure; value 7000".
std::string capture_headline(const vornelfocus_capture_report &capture);

// Every warning of the record, lowest bit first.
std::vector<worded_warning> capture_warnings(const vornelfocus_capture_report &capture);

// The file's warnings (read in the reader's form) and the capture's.
std::vector<worded_warning> measurement_warnings(const capture_measurement &m);

// Whether the library judged the capture failed, or it has no value.
bool capture_failed(const capture_measurement &m);

// Its error, and its warnings, on standard error; with_verdict, also its
// failed verdict: for value's output that has no line to say it (the CSV,
// the table of several files), as a sweep's captures leave theirs to the
// sweep to weigh.
void print_capture(const std::string &command, const capture_measurement &m, bool with_verdict);

// The capture's fields: file, value, error, error_kind, error_cause (of a
// refusal, in words), verdict, cause (the verdict's: {code, message}, as
// every command's judgement has it, null when clear or not measured),
// next_step, figures (the library's), image (its whole size), region,
// warnings.
json capture_json(const capture_measurement &m);

// The region as {"x", "y", "width", "height"}, null when not set.
json region_json(const region &roi);

// How the captures were measured: span, decode, region.
void add_capture_option_fields(const capture_options &options, json *document);

// The value command's output: the value alone for one capture, else a row
// each (the value, then the file); the CSV columns
// file,value,error,warnings,verdict; and its document (command, span,
// decode, region, files, status, error).
void write_capture_table(const std::vector<capture_measurement> &captures);
void write_capture_csv(const std::vector<capture_measurement> &captures);
void write_capture_document(const std::vector<capture_measurement> &captures,
                            const capture_options &options, int status);

// --help: the capture warnings and the thresholds they quote.
std::string capture_warnings_help();

} // namespace vftool

#endif
