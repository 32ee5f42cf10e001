// Fuzzes the line framers of the master/slave link and the control link: however the bytes are
// cut into pieces, the lines and the count of overlong lines are those a plain reader of the
// whole text finds, and what waits for a line end stays within the bound.
#include "FuzzSupport.h"

#include "network/cLineFramer.h"
#include "platform/ControlLinkFramer.h"

#include <algorithm>
#include <vector>

using FuzzSupport::Check;

namespace {

struct Lines {
    std::vector<std::string> Kept;
    int32_t Dropped = 0;
};

// Master/slave lines: CR LF, a lone CR or a lone LF end a line (LF CR ends one and then an
// empty one); a line longer than the bound is dropped and counted. No backspaces.
Lines MasterSlaveReference(const std::string& text) {
    Lines lines;
    std::string line;
    const auto end = [&] {
        if (line.size() > cLineFramer::MaxLineBytes) {
            ++lines.Dropped;
        } else {
            lines.Kept.push_back(line);
        }
        line.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            end();
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else if (text[i] == '\n') {
            end();
        } else {
            line += text[i];
        }
    }
    return lines;
}

// Control-link lines: CR or LF end a line, empty lines are no lines, a line longer than the
// bound is dropped and counted.
Lines ControlLinkReference(const std::string& text) {
    Lines lines;
    std::string line;
    for (const char c : text) {
        if (c != '\r' && c != '\n') {
            line += c;
            continue;
        }
        if (line.size() > ControlLinkFramer::MaxLineBytes) {
            ++lines.Dropped;
        } else if (!line.empty()) {
            lines.Kept.push_back(line);
        }
        line.clear();
    }
    return lines;
}

// The text in pieces whose lengths the cut bytes give; a cut byte 0 adds an empty piece
// before a piece of one byte.
std::vector<std::string> Pieces(const std::string& cuts, const std::string& text) {
    std::vector<std::string> pieces;
    std::size_t at = 0;
    for (std::size_t i = 0; at < text.size(); ++i) {
        std::size_t length = cuts.empty() ? text.size() : static_cast<uint8_t>(cuts[i % cuts.size()]);
        if (length == 0) {
            pieces.emplace_back();
            length = 1;
        }
        pieces.push_back(text.substr(at, length));
        at += length;
    }
    return pieces;
}

Lines ThroughMasterSlaveFramer(const std::vector<std::string>& pieces) {
    cLineFramer framer;
    Lines lines;
    for (const std::string& piece : pieces) {
        framer.Append(piece);
        Check(framer.Pending().size() <= cLineFramer::MaxLineBytes,
              "the pending text stays within the bound");
        std::string line;
        while (framer.TakeLine(line)) {
            Check(line.size() <= cLineFramer::MaxLineBytes, "no line is longer than the bound");
            lines.Kept.push_back(line);
        }
        lines.Dropped += framer.TakeDroppedLines();
    }
    return lines;
}

Lines ThroughControlLinkFramer(const std::vector<std::string>& pieces) {
    ControlLinkFramer framer;
    Lines lines;
    for (const std::string& piece : pieces) {
        for (const std::string& line : framer.Append(piece)) {
            lines.Kept.push_back(line);
        }
        Check(framer.Pending() <= ControlLinkFramer::MaxLineBytes, "the pending bytes stay within the bound");
        lines.Dropped += framer.TakeDroppedLines();
    }
    return lines;
}

bool Same(const Lines& a, const Lines& b) {
    return a.Kept == b.Kept && a.Dropped == b.Dropped;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzSupport::Initialise();
    FuzzSupport::Input input(data, size);
    const std::string cuts = input.Text(16);
    // Long runs without a line end reach the bounds without huge inputs.
    const int32_t repeat = input.Number(1, 40);
    const std::string unit = input.Rest();
    std::string text;
    for (int32_t i = 0; i < repeat && text.size() < 2 * cLineFramer::MaxLineBytes; ++i) {
        text += unit;
    }
    // Every line ended, so the reference and the framers agree on the last one too.
    text += "\n";

    // Backspaces act on the piece they arrive in; the cut-independent rules hold without them.
    std::string plain = text;
    plain.erase(std::remove(plain.begin(), plain.end(), '\b'), plain.end());
    const std::vector<std::string> pieces = Pieces(cuts, plain);
    Check(Same(ThroughMasterSlaveFramer(pieces), MasterSlaveReference(plain)),
          "master/slave lines in pieces are the lines of the whole text");
    Check(Same(ThroughControlLinkFramer(Pieces(cuts, text)), ControlLinkReference(text)),
          "control-link lines in pieces are the lines of the whole text");
    // With backspaces only the bounds are checked.
    ThroughMasterSlaveFramer(Pieces(cuts, text));
    return 0;
}
