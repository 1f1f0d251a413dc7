// The main window's labels; see labels.h.
#include "viewer/labels.h"

#include "viewer/time_nav.h"

namespace vrd {

using platform::LabelId;

void ShowStepRange(App& app) {
  const ViewerState& s = app.State;
  const auto& times = app.Times();
  auto& main = app.P.Main();
  main.SetLabel(LabelId::FirstTime,
                "Low _T =" + TimeField(times[static_cast<std::size_t>(s.LowJT)]));
  main.SetLabel(LabelId::FirstStep, "at _JT=" + std::to_string(s.LowJT));
  main.SetLabel(LabelId::LastTime,
                "Hi _T =" + TimeField(times[static_cast<std::size_t>(s.HighJT)]));
  main.SetLabel(LabelId::LastStep, "at _JT=" + std::to_string(s.HighJT));
}

void ShowCurrentLabels(App& app) {
  app.P.Main().SetLabel(LabelId::CurrentTime, "_T =" + TimeField(app.State.CurrentTime));
  app.P.Main().SetLabel(LabelId::CurrentStep, "at _JT=" + std::to_string(app.State.CurrentJT));
}

void ShowNoRunLabels(App& app) {
  auto& main = app.P.Main();
  main.SetLabel(LabelId::FirstTime, "");
  main.SetLabel(LabelId::FirstStep, "");
  main.SetLabel(LabelId::CurrentTime, "");
  main.SetLabel(LabelId::CurrentStep, "");
  main.SetLabel(LabelId::LastTime, "");
  main.SetLabel(LabelId::LastStep, "");
}

}  // namespace vrd
