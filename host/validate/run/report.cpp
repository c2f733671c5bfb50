#include "validate/run/report.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "support/format.h"
#include "support/numbers.h"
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
  for (const CheckOutcome &outcome : report.outcomes) n += RowOf(outcome.result.status).junit == element;
  return n;
}

double TotalSeconds(const RunReport &report) {
  double total = 0.0;
  for (const CheckOutcome &outcome : report.outcomes) total += outcome.seconds;
  return total;
}

const char kIncomplete[] = "the validator did not finish: this report is incomplete";

// Whether the character of length bytes at text[i] is one XML 1.0 does not
// allow: U+FFFE or U+FFFF. (The other code points it leaves out, the
// surrogates and most C0 controls, Xml finds before.)
bool NoXmlCharacter(const std::string &text, size_t i, size_t length) {
  return length == 3 && text.compare(i, 2, "\xEF\xBF") == 0 &&
         (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE;
}

// The bytes at text[i] of a surrogate written as UTF-8 would write it
// (ED A0..BF xx, as CESU-8 and WTF-8 do): 3, or 0 when they are none.
size_t SurrogateLength(const std::string &text, size_t i) {
  if (i + 3 > text.size() || static_cast<unsigned char>(text[i]) != 0xED) return 0;
  const unsigned char second = static_cast<unsigned char>(text[i + 1]);
  const unsigned char third = static_cast<unsigned char>(text[i + 2]);
  return second >= 0xA0 && second <= 0xBF && (third & 0xC0) == 0x80 ? 3 : 0;
}

// Text as XML 1.0 takes it in attributes and elements: markup escaped, and
// every character XML does not allow replaced by one '?': the C0 controls
// but tab, line feed and carriage return, a surrogate, U+FFFE, U+FFFF, and
// each byte that starts no valid UTF-8 character. A carriage return, which
// XML allows, is written as a reference, and so, in an attribute, are tab
// and line feed: a parser would otherwise read them back as a line feed or
// a space.
std::string Xml(const std::string &text, bool attribute = true) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const size_t length = Utf8SequenceLength(text, i);
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (length == 0) {
      const size_t surrogate = SurrogateLength(text, i);
      out += '?';
      i += surrogate > 0 ? surrogate : 1;
      continue;
    }
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || NoXmlCharacter(text, i, length)) {
      out += '?';
      i += length;
      continue;
    }
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    case '\'': out += "&apos;"; break;
    case '\r': out += "&#13;"; break;
    case '\t': out += attribute ? "&#9;" : "\t"; break;
    case '\n': out += attribute ? "&#10;" : "\n"; break;
    default: out.append(text, i, length);
    }
    i += length;
  }
  return out;
}

// An option's value as JSON holds it: a number, a boolean, text, or null
// for none.
nlohmann::json JsonValue(const VerdictOption &option) {
  using Kind = VerdictOption::Kind;
  if (option.kind == Kind::Flag) return option.value.has_value();
  if (!option.value) return nullptr;
  if (option.kind == Kind::Integer) {
    const IntegerText integer = ParseInteger(*option.value);
    if (integer.kind == IntegerText::Kind::Integer) return integer.value;
  }
  if (option.kind == Kind::Number)
    if (const std::optional<double> number = ParseDouble(*option.value)) return *number;
  return *option.value;
}

// The options a report records by name: all but those that name the
// module, which it records by its path.
template <typename Record> void ForEachRecorded(const RunReport &report, Record record) {
  for (const VerdictOption &option : *report.options)
    if (!NamesTheModule(option)) record(option);
}

std::string Seconds(double seconds) { return Formatted("%.3f", seconds); }

} // namespace

std::string JsonReport(const RunReport &report) {
  nlohmann::json json = {{"complete", report.complete}, {"module", report.module}};
  ForEachRecorded(report, [&](const VerdictOption &option) { json[ReportName(option)] = JsonValue(option); });
  if (!report.complete) json["message"] = kIncomplete;
  // The command that runs what did not pass, as the line shows it (null when
  // none can be shown), and its words; both null when every check passed.
  const ShellCommand &rerun = report.rerun;
  json["rerun"] =
      rerun.words().empty() || !rerun.why().empty() ? nlohmann::json() : nlohmann::json(rerun.Text());
  json["rerun_arguments"] = rerun.words().empty() ? nlohmann::json() : nlohmann::json(rerun.words());
  nlohmann::json summary = nlohmann::json::object();
  for (const StatusRow &row : kStatusRows) summary[row.report_name] = Count(report, row.status);
  json["summary"] = summary;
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
  const size_t failures = Count(report, JunitElement::Failure) + (report.complete ? 0 : 1);
  const size_t tests = report.outcomes.size() + (report.complete ? 0 : 1);
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n";
  xml += "  <testsuite name=\"orvane-host validate\" tests=\"" + std::to_string(tests) + "\" failures=\"" +
         std::to_string(failures) + "\" errors=\"" + std::to_string(Count(report, JunitElement::Error)) +
         "\" skipped=\"" + std::to_string(Count(report, JunitElement::Skipped)) + "\" time=\"" +
         Seconds(TotalSeconds(report)) + "\">\n";
  xml += "    <properties>\n";
  const auto property = [&xml](const std::string &name, const std::string &value) {
    xml += "      <property name=\"" + name + "\" value=\"" + Xml(value) + "\"/>\n";
  };
  property("module", report.module);
  // An option without a value is left out; a flag is true or false.
  ForEachRecorded(report, [&](const VerdictOption &option) {
    if (option.kind == VerdictOption::Kind::Flag)
      property(ReportName(option), option.value ? "true" : "false");
    else if (option.value)
      property(ReportName(option), *option.value);
  });
  if (!report.rerun.words().empty() && report.rerun.why().empty()) property("rerun", report.rerun.Text());
  xml += "    </properties>\n";
  for (const CheckOutcome &outcome : report.outcomes) {
    const CheckResult &r = outcome.result;
    xml += "    <testcase classname=\"orvane-host.validate\" name=\"" + std::string(outcome.check->id) +
           "\" time=\"" + Seconds(outcome.seconds) + "\"";
    const StatusRow &row = RowOf(r.status);
    if (row.junit == JunitElement::None) {
      xml += "/>\n";
      continue;
    }
    xml += ">\n";
    if (row.junit == JunitElement::Skipped) {
      xml += "      <skipped message=\"" + Xml(r.message) + "\"/>\n";
    } else {
      const std::string element = row.junit == JunitElement::Error ? "error" : "failure";
      xml += "      <" + element + " type=\"" + row.report_name + "\" message=\"" + Xml(r.message) + "\">" +
             Xml(std::string(outcome.check->title) + ": " + r.message, false) + "</" + element + ">\n";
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
