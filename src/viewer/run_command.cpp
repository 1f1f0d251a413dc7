// One command of the viewer; see run_command.h.
#include "viewer/run_command.h"

#include <iostream>
#include <new>

#include "viewer/playback_control.h"

namespace vrd {

using platform::Cursor;

void RunCommand(App& app, std::string_view origin, const std::function<void()>& body) {
  CommandScope command(app.messages);
  try {
    body();
    return;
  } catch (const std::bad_alloc&) {
    app.P.ShowMessage("Out of memory");
  } catch (const std::logic_error& e) {
    // Not an answer to a bad file but a fault of our own (an index out of range, an invalid
    // argument): logged every time with where it happened, shown once, so that a fault in a
    // timer tick cannot flood the screen.
    std::cerr << "vrdview2: internal error in " << origin << ": " << e.what() << std::endl;
    const std::string text = std::string("Internal error: ") + e.what();
    if (app.InternalErrorsShown.insert(text).second) {
      app.P.ShowMessage(text);
    }
  } catch (const std::exception& e) {
    // InOutError, FloatError and RunError carry the text the user sees; so does a failure of
    // the system (a file system error).
    app.P.ShowMessage(e.what());
  }
  // An error in a playback tick would come back at every tick: the playback stops with it.
  StopPlayback(app);
  app.P.SetCursor(Cursor::Normal);
}

}  // namespace vrd
