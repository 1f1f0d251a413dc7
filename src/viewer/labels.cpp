// The main window's texts; see labels.h.
#include "viewer/labels.h"

#include "core/text.h"
#include "viewer/time_nav.h"

namespace vrd {

using platform::LabelId;

// Indexes the step times with no bounds check, so the runs must be in app.Shown and the range set
// for them first, as ShowRuns and GrowRun do.
void ShowStepRange(App& app) {
  const StepRange& s = app.Steps;
  const auto& times = app.Shown.Times();
  auto& main = app.P.Main();
  main.SetLabel(LabelId::FirstTime,
                "Low _T =" + TimeField(times[static_cast<std::size_t>(s.LowJT)]));
  main.SetLabel(LabelId::FirstStep, "at _JT=" + std::to_string(s.LowJT));
  main.SetLabel(LabelId::LastTime,
                "Hi _T =" + TimeField(times[static_cast<std::size_t>(s.HighJT)]));
  main.SetLabel(LabelId::LastStep, "at _JT=" + std::to_string(s.HighJT));
}

// Takes the time from app.Steps, not from the runs' times, so CurrentTime and CurrentJT must
// already agree.
void ShowCurrentLabels(App& app) {
  app.P.Main().SetLabel(LabelId::CurrentTime, "_T =" + TimeField(app.Steps.CurrentTime));
  app.P.Main().SetLabel(LabelId::CurrentStep, "at _JT=" + std::to_string(app.Steps.CurrentJT));
}

void ShowRunCaption(App& app) {
  const RunsShown& shown = app.Shown;
  // Not comparing is taken to mean one run: Run() is dereferenced unchecked.
  if (!shown.Comparing()) {
    app.P.Main().SetCaption("Current Run Name = " + shown.Run()->Base);
    return;
  }
  std::string names;
  for (const auto& run : shown.Stack.Runs) {
    names += (names.empty() ? "" : ", ") + run->Name;
  }
  app.P.Main().SetCaption("Comparing " + names + " (base " + shown.Run()->Name + ")");
}

std::string ShownCaseText(const RunsShown& shown) {
  if (!shown.Comparing()) {
    return shown.Run()->CaseText;
  }
  // Each run's case under its name, in the order of the panels; a case that begins with its
  // run's name ("D02SINE: 32 ft sport boat ...") names it already.
  std::string text;
  for (const auto& run : shown.Stack.Runs) {
    std::string own = run->CaseText;
    // Without its trailing line ends, each case is parted from the next by exactly one blank line.
    while (!own.empty() && (own.back() == '\n' || own.back() == '\r')) {
      own.pop_back();
    }
    // The colon is compared too, so a run D02 does not match "D02SINE: ..."; a case shorter than
    // that simply fails to match and gets the heading.
    const bool named = Upper(own.substr(0, run->Name.size() + 1)) == Upper(run->Name + ":");
    text += (text.empty() ? "" : "\n\n") + (named ? own : run->Name + ":\n" + own);
  }
  return text;
}

}  // namespace vrd
