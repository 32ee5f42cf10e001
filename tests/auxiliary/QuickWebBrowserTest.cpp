// The quick web browser: its switches and toolbars, navigation of local files and web pages,
// saving an edited page only back into the file that was opened, and the question on closing.
#include "auxiliary/QuickWebBrowser.h"
#include "auxiliary/frmQuickWebBrowser.h"
#include "auxiliary/uWebBrowser.h"
#include "platform/FileHelper.h"
#include "support/SocketTestSupport.h"
#include "support/TestDataRoot.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTcpServer>
#include <QTcpSocket>
#include <QToolBar>

#include <memory>

namespace {

// Records what the rules ask of the page view.
class RecordingView : public IWebView {
public:
    std::vector<std::string> Navigations; // address | post | headers
    // Each entry is the address, a bar and the line shown in place of a page. ShowNothing fills it
    // and Navigate never does, so a test can tell which of the two was asked for.
    std::vector<std::string> Nothing;
    // The test sets Text and Body by hand, since no page is ever loaded here. DocumentText returns
    // Text, while BodyHtml and PageToSave both return Body, so giving the two different values
    // shows which kind of content a save took.
    std::string Text;
    std::string Body;
    bool EditMode = false;
    int Prints = 0;
    int Resets = 0;

    void Navigate(const std::string& address, const std::string& postData,
                  const std::string& headers) override {
        Navigations.push_back(address + "|" + postData + "|" + headers);
    }
    void ShowNothing(const std::string& address, const std::string& text) override {
        Nothing.push_back(address + "|" + text);
    }
    std::string DocumentText() const override { return Text; }
    std::string BodyHtml() const override { return Body; }
    std::string PageToSave() const override { return Body; }
    void SetEditMode(bool on) override { EditMode = on; }
    bool PrintDocument(bool) override {
        ++Prints;
        return true;
    }
    void Reset() override { ++Resets; }
};

class QuickWebBrowserTest : public PlatformTest {
protected:
    // View stands before Browser because members are built in order of declaration and destroyed
    // in reverse: Browser is given a reference to View and must not outlive it.
    RecordingView View;
    QuickWebBrowser Browser{View};
};

TEST_F(QuickWebBrowserTest, SwitchesSetBeforeTheLoadAreAllOffAfterIt) {
    Browser.SetEditable(true);
    Browser.SetEmailable(true);
    Browser.SetPrintable(true); // loads the window, which turns every switch off
    // Load is not called in this test, so a loaded window here shows that setting Printable
    // brought the load about by itself.
    EXPECT_TRUE(Browser.Loaded());
    EXPECT_FALSE(Browser.Editable());
    EXPECT_FALSE(Browser.Emailable());
    EXPECT_FALSE(Browser.Printable());
    EXPECT_FALSE(Browser.Bars().PrintVisible);
    EXPECT_FALSE(Browser.Bars().DocumentBarVisible);
}

TEST_F(QuickWebBrowserTest, PrintableShowsTheWideDocumentBarWithPrintAndOffHidesIt) {
    // The load comes first because a switch set before it is turned off again by it, as the test
    // above shows; SetPrintable(true) would then leave the bar hidden.
    Browser.Load();
    Browser.SetPrintable(true);
    EXPECT_TRUE(Browser.Bars().DocumentBarVisible);
    EXPECT_EQ(Browser.Bars().DocumentBarWidth, 975);
    EXPECT_TRUE(Browser.Bars().PrintVisible);
    EXPECT_TRUE(Browser.Bars().Band2Visible);
    Browser.SetPrintable(false);
    EXPECT_FALSE(Browser.Bars().PrintVisible);
    EXPECT_FALSE(Browser.Bars().DocumentBarVisible);
}

TEST_F(QuickWebBrowserTest, EmailableOffDisablesEmailAndSaveAndOnAgainLeavesThemDisabled) {
    Browser.Load();
    Browser.SetEditable(true);
    Browser.SetEmailable(true);
    EXPECT_TRUE(Browser.Bars().EmailEnabled);
    Browser.SetEmailable(false);
    EXPECT_FALSE(Browser.Bars().EmailEnabled);
    EXPECT_FALSE(Browser.Bars().DocumentSaveEnabled);
    // Switching on again does not undo the disabling. Emailable() reads true while both buttons
    // stay disabled, so the switch and the state of its buttons must not be taken for the same
    // thing.
    Browser.SetEmailable(true);
    EXPECT_FALSE(Browser.Bars().EmailEnabled);
    EXPECT_FALSE(Browser.Bars().DocumentSaveEnabled);
    EXPECT_TRUE(Browser.Emailable());
    EXPECT_TRUE(Browser.Editable()); // reading or setting one switch leaves the others
}

TEST_F(QuickWebBrowserTest, NavigateBeforeTheLoadDoesNothing) {
    Browser.Navigate("Page", "http://127.0.0.1/x", "");
    EXPECT_TRUE(View.Navigations.empty());
    // The caption stays empty too, so the whole call is dropped and not just the part that reaches
    // the view.
    EXPECT_EQ(Browser.Bars().Caption, "");
}

TEST_F(QuickWebBrowserTest, LocalAddressesEnableEditAndWebAddressesDisableIt) {
    // The file needs some content: a missing or empty local file goes to ShowNothing, and the
    // check on View.Navigations.front() below would then not find this address.
    WriteFile("page.txt", "hello");
    struct Case {
        std::string Address;
        bool Local;
    };
    // Nothing here creates the share or the file on C:, yet Edit is expected to be enabled for
    // them. The form of the address decides, not whether the file can be opened.
    const std::vector<Case> cases = {
        {Path("page.txt"), true}, {"file://" + Path("page.txt"), true}, {"\\\\server\\share\\page.txt", true},
        {"C:\\page.txt", true},   {"http://127.0.0.1:1/page", false},   {"https://example.org/", false},
    };
    Browser.Load();
    // One browser goes through all the cases, with the local addresses first. The web addresses
    // therefore have to switch off an Edit button that was enabled, not just leave a disabled one
    // alone.
    for (const Case& c : cases) {
        Browser.Navigate("Caption", c.Address, "a=1");
        EXPECT_EQ(Browser.Bars().EditEnabled, c.Local) << c.Address;
    }
    EXPECT_EQ(Browser.Bars().Caption, "Caption");
    EXPECT_EQ(Browser.Bars().Band2Width, QuickWebBrowser::EditBarWidth + 90);
    // The form header goes with every navigation, the post data as given.
    EXPECT_EQ(View.Navigations.front(),
              Path("page.txt") + "|a=1|Content-Type: application/x-www-form-urlencoded\r\n");
}

TEST_F(QuickWebBrowserTest, AMissingOrEmptyLocalFileShowsTheNothingLineWithoutCreatingTheFile) {
    WriteFile("empty.txt", "");
    Browser.Load();
    Browser.Navigate("", Path("missing.txt"), "");
    Browser.Navigate("", Path("empty.txt"), "");
    // ASSERT ends the test when the count is wrong, so the index below cannot reach past the end
    // of the vector. Both files must get an entry, the missing one first.
    ASSERT_EQ(View.Nothing.size(), 2u);
    EXPECT_EQ(View.Nothing[0], Path("missing.txt") + "|There is nothing in this document");
    EXPECT_TRUE(View.Navigations.empty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("missing.txt"))));
    EXPECT_EQ(ReadFile("empty.txt"), "");
}

TEST_F(QuickWebBrowserTest, SaveWritesByExtension) {
    struct Case {
        std::string File;
        std::string Expected; // what the file holds afterwards
    };
    const std::vector<Case> cases = {
        {"a.txt", "edited text"},   // the text, no line break after it
        {"b.htm", "<p>edited</p>"}, // the body's HTML
        {"c.HTML", "<p>edited</p>"},
        {"d.csv", "original"}, // other extensions write nothing
    };
    // Text and body differ so that the file's content shows which one was written: the .txt case
    // must take the first, the .htm and .HTML cases the second. The upper-case extension checks
    // that case is ignored.
    View.Text = "edited text";
    View.Body = "<p>edited</p>";
    for (const Case& c : cases) {
        WriteFile(c.File, "original");
        // The same browser serves every pass, so the load, the switch, the navigation and the
        // change are gone through again for each file.
        Browser.Load();
        Browser.SetEditable(true);
        Browser.Navigate("", Path(c.File), "");
        // RecordingView only notes a navigation and never reports an arrival, so the test does
        // that itself. The browser learns here which address is really on view, and a save depends
        // on it matching the file that was opened.
        Browser.NavigationComplete(Path(c.File));
        // This stands for the user's typing. Save has to be enabled before the button is pressed,
        // which the next line makes sure of.
        Browser.ContentChanged();
        ASSERT_TRUE(Browser.Bars().EditSaveEnabled);
        // The result is true for d.csv as well, although nothing is written, and Save is disabled
        // afterwards all the same. True therefore means that no save failed, not that the file has
        // changed. The button's name works in capitals here and in small letters in the tests
        // below.
        EXPECT_TRUE(Browser.EditToolbarButton("SAVE"));
        EXPECT_EQ(ReadFile(c.File), c.Expected) << c.File;
        EXPECT_FALSE(Browser.Bars().EditSaveEnabled) << c.File;
    }
}

TEST_F(QuickWebBrowserTest, SaveAfterFollowingALinkToAnotherFileWritesNeitherFile) {
    WriteFile("first.txt", "first");
    WriteFile("second.txt", "second");
    View.Text = "edited";
    Browser.Load();
    Browser.SetEditable(true);
    Browser.Navigate("", Path("first.txt"), "");
    // The arrival is at another address than Navigate was given. From here on the opened file and
    // the page on view differ, and a save would put the text of one page into the file of another.
    Browser.NavigationComplete(Path("second.txt")); // a link was followed
    Browser.ContentChanged();
    EXPECT_FALSE(Browser.EditToolbarButton("save"));
    EXPECT_EQ(ReadFile("first.txt"), "first");
    EXPECT_EQ(ReadFile("second.txt"), "second");
    // Save stays enabled after the refusal because the edits are still unsaved. The message names
    // second.txt, the page on view, and not the file that was opened first.
    EXPECT_TRUE(Browser.Bars().EditSaveEnabled);
    ASSERT_FALSE(Messages.Messages.empty());
    EXPECT_NE(Messages.Messages.back().Text.find("saving the file to " + Path("second.txt")),
              std::string::npos);
}

TEST_F(QuickWebBrowserTest, AFailedSaveIsReportedKeepsSaveEnabledAndYesOnClosingDoesNotClose) {
    WriteFile("page.txt", "original");
    // This is set on FileHelper itself and not on the browser, so it would outlast the test; the
    // second call further down replaces it before the end.
    FileHelper::FailWritesForTests("page.txt");
    View.Text = "edited";
    Browser.Load();
    Browser.SetEditable(true);
    Browser.Navigate("", Path("page.txt"), "");
    Browser.NavigationComplete(Path("page.txt"));
    Browser.ContentChanged();
    // The answer is laid ready before QueryClose asks. Yes leads to a save, the save fails, and
    // QueryClose returns false so that the window stays and the edits are not lost.
    Messages.ShowAnswers = {MessageService::Yes};
    EXPECT_FALSE(Browser.QueryClose());
    EXPECT_TRUE(Browser.Bars().EditSaveEnabled);
    FileHelper::FailWritesForTests("");
    EXPECT_EQ(ReadFile("page.txt"), "original");
    ASSERT_EQ(Messages.Messages.size(), 2u); // the question, then the problem
    EXPECT_NE(Messages.Messages[1].Text.find("There was a problem saving the file to " + Path("page.txt")),
              std::string::npos);
}

TEST_F(QuickWebBrowserTest, ClosingAsksOnlyWhileSaveIsEnabled) {
    Browser.Load();
    Browser.SetEditable(false); // disables the edit toolbar's Save, enabled as the window loads
    EXPECT_TRUE(Browser.QueryClose());
    EXPECT_TRUE(Messages.Messages.empty());

    WriteFile("page.txt", "original");
    View.Text = "edited";
    Browser.SetEditable(true);
    Browser.Navigate("", Path("page.txt"), "");
    Browser.NavigationComplete(Path("page.txt"));
    Browser.ContentChanged();
    // Each QueryClose below takes one answer, in this order. Cancel returns false, No returns true
    // and leaves the file alone, and Yes writes the file and then returns true.
    Messages.ShowAnswers = {MessageService::Cancel, MessageService::No, MessageService::Yes};
    EXPECT_FALSE(Browser.QueryClose());
    EXPECT_EQ(Messages.Messages.back().Text, "Do you want to save your changes?");
    EXPECT_TRUE(Browser.QueryClose());
    EXPECT_EQ(ReadFile("page.txt"), "original");
    // This call still asks and saves, so the No before it let the window close without clearing
    // the unsaved state.
    EXPECT_TRUE(Browser.QueryClose());
    EXPECT_EQ(ReadFile("page.txt"), "edited");
}

TEST_F(QuickWebBrowserTest, SaveCopyCopiesTheSourceToTheChosenNameAndReportsAFailure) {
    WriteFile("source.htm", "<p>copy me</p>");
    Browser.Load();
    Browser.sSourceFilename = Path("source.htm");
    Browser.sSaveFilename = "offered.htm";
    std::string offered;
    // The name is passed by reference and works both ways: it comes in as the name to offer and
    // goes out as the one chosen. The browser keeps the chosen name in sSaveFilename, as the
    // checks below show.
    Browser.ChooseSaveFile = [&](std::string& name) {
        offered = name;
        name = Path("copy.htm");
        return true;
    };
    Browser.DocumentToolbarButton("save");
    EXPECT_EQ(offered, "offered.htm");
    EXPECT_EQ(Browser.sSaveFilename, Path("copy.htm"));
    EXPECT_EQ(ReadFile("copy.htm"), "<p>copy me</p>");
    EXPECT_TRUE(Messages.Messages.empty());

    // The source no longer exists while the dialog still answers with a name, so the copy itself
    // is what fails and is reported.
    Browser.sSourceFilename = Path("gone.htm");
    Browser.DocumentToolbarButton("save");
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_NE(Messages.Messages[0].Text.find("There was a problem copying"), std::string::npos);

    // False stands for a cancelled dialog. The missing source is still set, so a copy tried in
    // spite of the cancel would add a second message; the count staying at 1 shows that none was
    // tried.
    Browser.ChooseSaveFile = [](std::string&) { return false; };
    Browser.DocumentToolbarButton("save");
    EXPECT_EQ(Messages.Messages.size(), 1u);
}

// A one-page HTTP server on 127.0.0.1 that keeps the request it was sent.
class OnePageServer {
public:
    OnePageServer() {
        // Port 0 lets the system pick a free one, so tests do not clash over a fixed number. Url()
        // reads the chosen port back from the server.
        Server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&Server, &QTcpServer::newConnection, [this] {
            QTcpSocket* socket = Server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] {
                // A request can arrive in several pieces. Each piece is appended, and no answer
                // goes out until the blank line that ends the headers has been seen.
                Request += socket->readAll().toStdString();
                if (Request.find("\r\n\r\n") == std::string::npos) {
                    return;
                }
                const std::string page = "<html><body>Loopback page</body></html>";
                socket->write(("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                               std::to_string(page.size()) + "\r\n\r\n" + page)
                                  .c_str());
                // Qt sends what is still waiting to be written before it closes the connection, so
                // the page is not cut off.
                socket->disconnectFromHost();
            });
        });
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(Server.serverPort()) + "/form"; }
    QTcpServer Server;
    std::string Request;
};

// These tests build the real window in place of RecordingView, so the buttons, the page view and
// the rules are tried together.
class QuickWebBrowserWindowTest : public PlatformTest {};

TEST_F(QuickWebBrowserWindowTest, AWebAddressIsFetchedWithItsPostDataAndShownWithEditDisabled) {
    OnePageServer server;
    frmQuickWebBrowser window;
    window.SetEditable(true);
    window.Navigate("Loopback", server.Url(), "name=value");
    // The server answers through the event loop of this same thread, so the page can arrive only
    // while events are handled. A local file needs no such wait: the tests below check PageReady
    // straight after Navigate.
    ASSERT_TRUE(SocketTest::WaitUntil([&] { return window.View().PageReady; }));
    EXPECT_NE(window.View().DocumentText().find("Loopback page"), std::string::npos);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // request begins with a POST to the server's path.
    EXPECT_EQ(server.Request.rfind("POST /form", 0), 0u);
    EXPECT_NE(server.Request.find("Content-Type: application/x-www-form-urlencoded"), std::string::npos);
    EXPECT_NE(server.Request.find("name=value"), std::string::npos);
    // Editing was switched on above, but the web address takes precedence and keeps the button
    // disabled.
    EXPECT_FALSE(window.EditButton()->isEnabled());
    EXPECT_EQ(window.Browser().CurrentAddress(), server.Url());
}

TEST_F(QuickWebBrowserWindowTest, ALocalFileIsShownEditedAndSavedThroughTheWindow) {
    WriteFile("notes.txt", "first line");
    frmQuickWebBrowser window;
    window.SetEditable(true);
    window.Navigate("Notes", Path("notes.txt"), "");
    ASSERT_TRUE(window.View().PageReady);
    EXPECT_EQ(window.View().DocumentText(), "first line");
    EXPECT_TRUE(window.EditButton()->isEnabled());
    window.EditButton()->setChecked(true);
    // The cursor goes to the end first so that the insertion appends: "first line" becomes "first
    // line and more".
    window.View().moveCursor(QTextCursor::End);
    window.View().insertPlainText(" and more");
    EXPECT_TRUE(window.EditSaveButton()->isEnabled());
    window.EditSaveButton()->trigger();
    EXPECT_EQ(ReadFile("notes.txt"), "first line and more");
    EXPECT_FALSE(window.EditSaveButton()->isEnabled());
}

TEST_F(QuickWebBrowserWindowTest, AnEditedPageIsSavedInItsOwnEncodingWithItsHeadAsItWas) {
    // The title is the same UTF-8 bytes in both passes, even where the page declares windows-1252.
    // The head must come back byte for byte, so it may not be decoded and written anew on saving.
    const std::string head =
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"%CHARSET%\">\n"
        "<title>Caf\u00e9 notes</title>\n<style>h1 { color: #336; }</style>\n</head>\n<body>\n";
    const struct {
        const char* name;
        const char* charset;
        std::string heading; // in the page's own encoding
        // Windows-1252 has no Ł or ź, so these are written as the numeric references 321 and 378,
        // while ó is the single byte F3. The literal is split after \xf3 because the d that
        // follows is a hex digit and would be read as part of the escape.
        std::string added;   // " Łódź" as the page's encoding writes it
    } cases[] = {
        {"UTF-8", "utf-8", "Caf\u00e9 \u20ac 5 \u2014 \u0141\u00f3d\u017a", " \u0141\u00f3d\u017a"},
        {"Windows-1252", "windows-1252", "Caf\xe9 \x80 5 \x97 Lodz",
         " &#321;\xf3"
         "d&#378;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string top = head;
        // The placeholder %CHARSET% is 9 characters long, which is the length replaced.
        top.replace(top.find("%CHARSET%"), 9, c.charset);
        WriteFile("page.html", top + "<h1>" + c.heading + "</h1>\n</body>\n</html>\n");
        frmQuickWebBrowser window;
        window.SetEditable(true);
        window.Navigate("Page", Path("page.html"), "");
        ASSERT_TRUE(window.View().PageReady);
        window.EditButton()->setChecked(true);
        window.View().moveCursor(QTextCursor::End);
        window.View().insertPlainText(QString::fromUtf8(" \u0141\u00f3d\u017a"));
        ASSERT_TRUE(window.EditSaveButton()->isEnabled());
        window.EditSaveButton()->trigger();

        const std::string saved = ReadFile("page.html");
        EXPECT_EQ(saved.rfind(top, 0), 0u) << "everything up to the body's content as it was:\n" << saved;
        EXPECT_NE(saved.find(c.heading), std::string::npos) << saved;
        EXPECT_NE(saved.find(c.added), std::string::npos) << saved;
        // The closing lines are 16 characters with their two line breaks: 7 and 1, then 7 and 1.
        EXPECT_EQ(saved.substr(saved.size() - 16), "</body>\n</html>\n") << saved;
        EXPECT_EQ(saved.find('?'), std::string::npos) << "no character lost: " << saved;
        EXPECT_FALSE(window.EditSaveButton()->isEnabled());
    }
}

TEST_F(QuickWebBrowserWindowTest, EveryButtonOfTheDocumentBarStandsOnTheBar) {
    frmQuickWebBrowser window;
    window.show();
    window.SetPrintable(true);
    window.SetEmailable(true);
    // The bar places its buttons while events are handled. Until then their visibility and
    // geometry say nothing about whether they fit.
    QApplication::processEvents();
    for (QAction* action : window.DocumentBar()->actions()) {
        SCOPED_TRACE(action->text().toStdString());
        QWidget* button = window.DocumentBar()->widgetForAction(action);
        ASSERT_NE(button, nullptr);
        // A Qt toolbar that is too narrow hides the buttons that do not fit and offers them in an
        // extension menu, so a visible button is one that found room.
        EXPECT_TRUE(button->isVisible()) << "not in the bar's overflow menu";
        EXPECT_TRUE(window.DocumentBar()->rect().contains(button->geometry()));
    }
}

TEST_F(QuickWebBrowserWindowTest, PrintableShowsThePrintButtonOnTheDocumentBar) {
    frmQuickWebBrowser window;
    // A Qt widget counts as visible only when its window is shown, so without this the checks for
    // true would fail whatever the switch did.
    window.show();
    window.SetPrintable(true);
    EXPECT_TRUE(window.DocumentBar()->isVisible());
    EXPECT_TRUE(window.PrintButton()->isVisible());
    window.SetPrintable(false);
    EXPECT_FALSE(window.DocumentBar()->isVisible());
}

TEST_F(QuickWebBrowserWindowTest, EscapeClosesTheWindowAlsoWithCtrlHeldAndFromThePage) {
    for (const Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        frmQuickWebBrowser window;
        // Save is enabled as the window loads, and closing would then ask its question. Switching
        // editing off disables Save, so Escape can close at once.
        window.Browser().SetEditable(false);
        window.show();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, modifiers);
        // The key goes to the page view and not to the window, as it does when the user is in the
        // page. sendEvent returns after the event is handled, so the result can be checked
        // directly.
        QCoreApplication::sendEvent(&window.View(), &escape);
        EXPECT_FALSE(window.isVisible());
        EXPECT_FALSE(window.Browser().Loaded());
    }
}

// Cancel in the question on closing keeps the window, its page and the user's edits, whether
// the close box or Escape asked; the file on disk is not touched.
TEST_F(QuickWebBrowserWindowTest, CancelInTheSaveQuestionKeepsTheWindowOpenWithItsEdits) {
    for (const bool byEscape : {false, true}) {
        WriteFile("notes.txt", "first line");
        frmQuickWebBrowser window;
        window.SetEditable(true);
        window.show();
        window.Navigate("Notes", Path("notes.txt"), "");
        ASSERT_TRUE(window.View().PageReady);
        window.EditButton()->setChecked(true);
        window.View().moveCursor(QTextCursor::End);
        window.View().insertPlainText(" and more");
        Messages.ShowAnswers = {MessageService::Cancel};
        if (byEscape) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(&window.View(), &escape);
        } else {
            window.close();
        }
        ASSERT_FALSE(Messages.Messages.empty()) << byEscape;
        EXPECT_EQ(Messages.Messages.back().Text, "Do you want to save your changes?");
        EXPECT_TRUE(window.isVisible()) << byEscape;
        EXPECT_TRUE(window.Browser().Loaded()) << byEscape;
        EXPECT_EQ(window.View().DocumentText(), "first line and more") << byEscape;
        EXPECT_TRUE(window.EditSaveButton()->isEnabled()) << byEscape;
        EXPECT_EQ(ReadFile("notes.txt"), "first line");
        // The messages are cleared so that the next pass cannot pass its check on a question left
        // over from this one.
        Messages.Messages.clear();
        // No lets the window close for good, and the file must still hold its first text.
        Messages.ShowAnswers = {MessageService::No};
        window.close();
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(ReadFile("notes.txt"), "first line");
    }
}

} // namespace
