// What both desktop run hosts share: the hourglass goes off once for each time it went on, and a
// dismissed host shows no error.
#include "desktop/desktop_run_host.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tha::desktop {
namespace {

// The tests drive the shared busy count and error display through a host that logs the calls
// reaching its private overrides. SetBusy and ClearBusy show up as "on" and "off n", where n is
// the number of levels still on. ShowError shows up as "error: " and the text until the host is
// dismissed.
class LoggingHost : public DesktopRunHost {
 public:
  std::optional<std::string> ChooseExchangeFile(const std::string&) override { return {}; }
  void ShowMessage(const RunMessage&) override {}
  std::string ChooseTemplate(const TemplateChoice&) override { return {}; }
  void Dismiss() { MarkDismissed(); }

  std::vector<std::string> log;

 private:
  void HourglassOn() override { log.push_back("on"); }
  void HourglassOff(int left) override { log.push_back("off " + std::to_string(left)); }
  void ShowErrorBox(const std::string& text) override { log.push_back("error: " + text); }
};

TEST(DesktopRunHost, TheHourglassGoesOffOnceForEachTimeItWentOn) {
  const struct {
    const char* name;
    std::vector<bool> calls;  // SetBusy's arguments in turn; then ClearBusy
    std::vector<std::string> log;
  } cases[] = {
      {"one run", {true, false}, {"on", "off 0"}},
      {"a run inside a run", {true, true, false, false}, {"on", "on", "off 1", "off 0"}},
      {"off without on", {false, true, false, false}, {"on", "off 0"}},
      {"left on", {true, true}, {"on", "on", "off 1", "off 0"}},
  };
  // A false with nothing on logs nothing and must not take the count below zero, or the next true
  // and false would not end at "off 0". In "left on", ClearBusy alone unwinds both levels, logging
  // "off 1" and then "off 0"; in the balanced rows it adds nothing.
  for (const auto& c : cases) {
    LoggingHost host;
    for (const bool busy : c.calls) host.SetBusy(busy);
    host.ClearBusy();
    EXPECT_EQ(host.log, c.log) << c.name;
    EXPECT_FALSE(host.Busy()) << c.name;
  }
}

TEST(DesktopRunHost, ADismissedHostShowsNoError) {
  LoggingHost host;
  host.ShowError("first");
  host.Dismiss();
  host.ShowError("second");
  EXPECT_EQ(host.log, std::vector<std::string>{"error: first"});
  EXPECT_TRUE(*host.DismissedFlag());
}

}  // namespace
}  // namespace tha::desktop
