// Another program on the tests' X display. "hold": takes the primary selection and the clipboard
// with a text of its own, says "held" and then never reads the display again, so that every
// request for their data waits on it unanswered, as on a program that has hung. "read": prints
// the texts of the primary selection and the clipboard, each on a line of its own with its
// characters outside printable ASCII as \uXXXX, and ends.
#include <QClipboard>
#include <QGuiApplication>
#include <QString>

#include <cstdio>
#include <string>

#include <unistd.h>

namespace {

std::string Escaped(const QString& text) {
    std::string escaped;
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f && c != '\\') {
            escaped += static_cast<char>(c.unicode());
        } else {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned>(c.unicode()));
            escaped += code;
        }
    }
    return escaped;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode != "hold" && mode != "read") {
        std::fprintf(stderr, "usage: %s hold|read (on the X display of DISPLAY)\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication application(argc, argv);
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (mode == "read") {
        std::printf("%s\n%s\n", Escaped(clipboard->text(QClipboard::Selection)).c_str(),
                    Escaped(clipboard->text(QClipboard::Clipboard)).c_str());
        return 0;
    }
    clipboard->setText(QStringLiteral("held by another program"), QClipboard::Selection);
    clipboard->setText(QStringLiteral("held by another program"), QClipboard::Clipboard);
    if (!clipboard->ownsSelection() || !clipboard->ownsClipboard()) {
        std::fprintf(stderr, "the selection or the clipboard could not be taken\n");
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    // The requests for the data stay unread on the connection until the test ends this.
    for (;;) {
        ::pause();
    }
}
