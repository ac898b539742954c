// The live view of `top`: frames of figures redrawn on every tick, until a key says quit.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "Result.h"

namespace PlexaShell {

class Printer;
class Session;

// Shows the sections a frame function gives (see localFigures) as a full-screen view on the
// standard output, redrawn once a second, or, with a ticks descriptor, once for every byte read
// from it (so that a test or a script sets the pace). Meanwhile it keeps pumping the session's
// services queue, as the prompt does. Keys come from standard input, which it puts out of
// canonical mode, without echo and without signal keys while it runs (and restores after):
// "q", "Q", Ctrl-C (the key, or SIGINT when the input is not a terminal) or the end of input
// quit; a space redraws at once. In JSON mode each frame is its sections as JSON Lines, each
// with "command": "top" and "refresh": the frame's number (from 1).
//
//   TopView view(session, printer, [&] { return localFigures(session, 10); }, std::nullopt);
//   auto frames = view.run();
//
// Not thread-safe: the session's thread only (the services dispatcher thread).
class TopView {
public:
    using Frame = std::function<Result<std::vector<nlohmann::json>>()>;

    // `ticksFd`: the descriptor whose bytes are the ticks (not closed by the view); none for
    // one tick a second.
    TopView(Session& session, Printer& printer, Frame frame, std::optional<int> ticksFd);

    // Shows frames until quit; the number of frames shown, or the failure of a frame (the view
    // ends at it) or of the terminal set-up.
    Result<int> run();

private:
    Outcome draw(int refresh);

    Session& session_;
    Printer& printer_;
    Frame frame_;
    std::optional<int> ticksFd_;
};

}  // namespace PlexaShell
