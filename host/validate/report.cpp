/*
 * Renders a RunReport as text in two forms, a JSON object and JUnit XML. Both go through
 * report.outcomes in order and take the status words and JUnit elements from the status rows, so
 * the totals at the head agree with the entries below. A report that is not complete is still a
 * whole document and says what it is: by a message in JSON, by one added failing testcase in
 * JUnit. Nothing is kept between calls, and report.options must point to the run's options, since
 * both forms read it.
 */
#include "validate/report.h"

#include "support/format.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "support/utf8.h"

namespace orvane {

namespace {

size_t Count(const RunReport &report, CheckStatus status) {
  size_t n = 0;
  for (const CheckOutcome &outcome : report.outcomes) n += outcome.result.status == status;
  return n;
}

// The checks that JUnit holds as element.
size_t Count(const RunReport &report, JunitElement element) {
  size_t n = 0;
  // Goes by the row's element, not the status itself, so statuses that share an element are
  // counted together.
  for (const CheckOutcome &outcome : report.outcomes) n += RowOf(outcome.result.status).junit == element;
  return n;
}

double TotalSeconds(const RunReport &report) {
  double total = 0.0;
  for (const CheckOutcome &outcome : report.outcomes) total += outcome.seconds;
  return total;
}

const char kIncomplete[] = "the validator did not finish: this report is incomplete";

// Text as XML 1.0 takes it in attributes and elements: markup escaped, and
// bytes that are no valid UTF-8 or no XML character replaced by '?'.
std::string Xml(const std::string &text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const size_t length = Utf8SequenceLength(text, i);
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // Length 0 marks a byte that starts no valid sequence. It is passed over alone, so that the
    // loop moves on and the text after it is kept: 'a', byte FF, 'b' become "a?b".
    if (length == 0 || (c < 0x20 && c != '\t' && c != '\n' && c != '\r')) {
      out += '?';
      i += length == 0 ? 1 : length;
      continue;
    }
    // In UTF-8 the bytes of a longer sequence are all 0x80 or above, so the markup cases match
    // single-byte characters only; the default copies the whole sequence.
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    case '\'': out += "&apos;"; break;
    default: out.append(text, i, length);
    }
    i += length;
  }
  return out;
}

// Three decimals, so 1.23456 gives "1.235".
std::string Seconds(double seconds) { return Formatted("%.3f", seconds); }

} // namespace

std::string JsonReport(const RunReport &report) {
  const ValidateOptions &o = *report.options;
  nlohmann::json json = {
      {"complete", report.complete}, {"module", report.module}, {"host_version", o.host.version},
      {"strictness", o.strictness},  {"seed", o.seed},          {"timeout", o.timeout},
  };
  // The key is there only in an incomplete report.
  if (!report.complete) json["message"] = kIncomplete;
  nlohmann::json summary = nlohmann::json::object();
  // A status no check ended in still gets its key, with 0, so a reader finds the same keys in each
  // report.
  for (const StatusRow &row : kStatusRows) summary[row.report_name] = Count(report, row.status);
  json["summary"] = summary;
  // Made an array at once: with no outcomes it is written as [], where a default json value would
  // be null.
  nlohmann::json checks = nlohmann::json::array();
  for (const CheckOutcome &outcome : report.outcomes)
    checks.push_back({{"id", outcome.check->id},
                      {"title", outcome.check->title},
                      {"level", outcome.check->level},
                      {"status", StatusName(outcome.result.status)},
                      {"message", outcome.result.message},
                      {"duration", outcome.seconds}});
  json["checks"] = checks;
  // Texts the module made need not be UTF-8: what is not is replaced.
  return json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::string JunitReport(const RunReport &report) {
  const ValidateOptions &o = *report.options;
  // An incomplete run has one failure and one test more, for the testcase "complete" added at the
  // end. With 5 outcomes, 1 of them a failure, the head says tests="6" failures="2". The two
  // counts and that testcase must change together.
  const size_t failures = Count(report, JunitElement::Failure) + (report.complete ? 0 : 1);
  const size_t tests = report.outcomes.size() + (report.complete ? 0 : 1);
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n";
  xml += "  <testsuite name=\"orvane-host validate\" tests=\"" + std::to_string(tests) + "\" failures=\"" +
         std::to_string(failures) + "\" errors=\"" + std::to_string(Count(report, JunitElement::Error)) +
         "\" skipped=\"" + std::to_string(Count(report, JunitElement::Skipped)) + "\" time=\"" +
         Seconds(TotalSeconds(report)) + "\">\n";
  xml += "    <properties>\n";
  xml += "      <property name=\"module\" value=\"" + Xml(report.module) + "\"/>\n";
  xml += "      <property name=\"host_version\" value=\"" + std::to_string(o.host.version) + "\"/>\n";
  xml += "      <property name=\"strictness\" value=\"" + std::to_string(o.strictness) + "\"/>\n";
  xml += "      <property name=\"seed\" value=\"" + std::to_string(o.seed) + "\"/>\n";
  xml += "    </properties>\n";
  for (const CheckOutcome &outcome : report.outcomes) {
    const CheckResult &r = outcome.result;
    // The id goes in without Xml, as the row's name does below, so neither may hold markup
    // characters.
    xml += "    <testcase classname=\"orvane-host.validate\" name=\"" + std::string(outcome.check->id) +
           "\" time=\"" + Seconds(outcome.seconds) + "\"";
    const StatusRow &row = RowOf(r.status);
    // A status with no element of its own closes the testcase here; the others open it for a
    // child.
    if (row.junit == JunitElement::None) {
      xml += "/>\n";
      continue;
    }
    xml += ">\n";
    if (row.junit == JunitElement::Skipped) {
      xml += "      <skipped message=\"" + Xml(r.message) + "\"/>\n";
    } else {
      // None and Skipped are dealt with above; of what is left, all but Error is written as a
      // failure.
      const std::string element = row.junit == JunitElement::Error ? "error" : "failure";
      xml += "      <" + element + " type=\"" + row.report_name + "\" message=\"" + Xml(r.message) + "\">" +
             Xml(std::string(outcome.check->title) + ": " + r.message) + "</" + element + ">\n";
    }
    xml += "    </testcase>\n";
  }
  if (!report.complete)
    xml += "    <testcase classname=\"orvane-host.validate\" name=\"complete\" time=\"0\">\n"
           "      <failure type=\"incomplete\" message=\"" +
           std::string(kIncomplete) + "\">" + kIncomplete + "</failure>\n    </testcase>\n";
  xml += "  </testsuite>\n</testsuites>\n";
  return xml;
}

} // namespace orvane
