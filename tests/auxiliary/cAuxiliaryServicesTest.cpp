// Browsing for a cart: the starting reference, the choice or its absence, the display modes'
// sizes, the requests the browser passes on, and the cart pad the browser fills.
#include "AuxiliaryTest.h"

#include "auxiliary/LV5HelperFN.h"
#include "auxiliary/MediaBrowserModes.h"
#include "controls/ControlUnits.h"
#include "controls/uHWndGrab.h"
#include "controls/uHoverButton.h"
#include "controls/uPanel.h"
#include "editors/cEditorsServices.h"
#include "editors/frmBreakEdit.h"
#include "mainwindow/cApplicationController.h"
#include "splitdisplay/LogView.h"
#include "splitdisplay/ProgressView.h"
#include "splitdisplay/frmSplitDisplay.h"
#include "splitdisplay/uLogPlayer.h"

#include "foundation/FoundationGlobals.h"
#include "platform/IniRegistryHelper.h"
#include "playout/Directory.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <map>

using IniRegistryHelper::Hive;

class BrowseForCartTest : public AuxiliaryTest {
protected:
    void SetUp() override {
        AuxiliaryTest::SetUp();
        AddCart("1234", "Jingle one", 2);
        AddCart("1300", "Station ident", 3);
        AddCart("1400", "Promo", 4);
        AddCart("1234abc", "Lettered", 1);
        AddCart("abc", "No number", 1);
    }
};

TEST_F(BrowseForCartTest, FromTheModalBreakEditorTheBrowserIsModalOverItAndItsChoiceIsAdded) {
    ConfigureSplits(1);
    WriteLog(1, kDay, Line(10 * 3600, "1234", "Jingle one"));
    LoadProfile();
    cEditorsServices editors;
    editors.Auxiliary = &Services;
    bool browserOnTop = false;
    bool browserOwnedByEditor = false;
    bool browserModal = false;
    std::vector<std::string> rows;
    editors.BreakEditorLoaded = [&](frmBreakEdit& editor) {
        // Driven from inside the editor's modal loop, as the operator would.
        QTimer::singleShot(0, &editor, [&] {
            Services.BrowserShown = [&](frmMediaBrowser& window) {
                browserOnTop = QApplication::activeModalWidget() == &window;
                browserOwnedByEditor = window.parentWidget() == &editor;
                browserModal = window.windowModality() == Qt::ApplicationModal;
                window.SetHDReference("1400");
                Press(window.Browser().Table(), Qt::Key_Return);
            };
            editor.Columns[0].cmdBrowse->click();
            QTreeWidget* list = editor.Columns[0].lvwSplit;
            for (int r = 0; r < list->topLevelItemCount(); ++r) {
                rows.push_back(list->topLevelItem(r)->text(0).toStdString());
            }
            editor.reject();
        });
    };
    editors.EditBreak(SDate{kDay, 10 * 3600});
    EXPECT_TRUE(browserOnTop) << "the editor's modality must not swallow the browser's input";
    EXPECT_TRUE(browserOwnedByEditor) << "the browser stands over the editor, not behind the main window";
    EXPECT_TRUE(browserModal);
    EXPECT_EQ(rows, std::vector<std::string>({"1234", "1400"}));
}

TEST_F(BrowseForCartTest, OpensAtTheTrimmedReferenceAndHandsBackExactlyTheChoice) {
    std::string reference = "  1234 ";
    std::string shownAt;
    int32_t width = 0;
    int32_t height = 0;
    const std::string chosen = Browse(reference, 0, [&](frmMediaBrowser& window) {
        shownAt = window.HDReference();
        width = window.WidthTwips();
        height = window.HeightTwips();
        EXPECT_FALSE(window.isModal());
        window.SetHDReference("1300");
        Press(window.Browser().Table(), Qt::Key_Return);
    });
    EXPECT_EQ(shownAt, "1234");
    EXPECT_EQ(reference, "1234");
    EXPECT_EQ(chosen, "1300");
    // Display mode 2 at load: the limiter's minimum width and the mode's fixed height.
    EXPECT_EQ(width, 5610);
    EXPECT_EQ(height, 7060);
    EXPECT_TRUE(TraceHas("Start AudioManipulation_FN:BrowseForCart InitialHDRef=  1234 ,ShowModal=0"));
    EXPECT_TRUE(TraceHas("Selected 1300"));
    EXPECT_TRUE(TraceHas("Finish frmMediaBrowser:Form_QueryUnload"));
    EXPECT_TRUE(TraceHas("Finish AudioManipulation_FN:BrowseForCart"));
    EXPECT_FALSE(TraceHas("Cancelled"));

    // A double click chooses as well, here without a starting reference.
    reference = "   ";
    EXPECT_EQ(Browse(reference, 0,
                     [](frmMediaBrowser& window) {
                         EXPECT_EQ(window.HDReference(), "");
                         window.SetHDReference("1400");
                         const QModelIndex current = window.Browser().Table().currentIndex();
                         emit window.Browser().Table().doubleClicked(current);
                     }),
              "1400");
    EXPECT_EQ(reference, "");
}

TEST_F(BrowseForCartTest, LeavingWithoutAChoiceHandsBackNothing) {
    struct Case {
        const char* Name;
        int32_t ShowModal;
        std::function<void(frmMediaBrowser&)> Leave;
    };
    const std::vector<Case> cases = {
        {"Escape", 0, [](frmMediaBrowser& window) { Press(window, Qt::Key_Escape); }},
        {"Escape in the table", 1,
         [](frmMediaBrowser& window) { Press(window.Browser().Table(), Qt::Key_Escape); }},
        {"close box", 0, [](frmMediaBrowser& window) { window.close(); }},
        {"close box, modal", 1, [](frmMediaBrowser& window) { window.close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string reference = "1234";
        bool visibleAfter = true;
        const std::string result = Browse(reference, c.ShowModal, [&](frmMediaBrowser& window) {
            EXPECT_EQ(window.HDReference(), "1234");
            c.Leave(window);
            visibleAfter = window.isVisible();
        });
        EXPECT_FALSE(visibleAfter);
        EXPECT_EQ(result, "");
        EXPECT_TRUE(TraceHas("Cancelled"));
        EXPECT_TRUE(TraceHas("Finish frmMediaBrowser:Form_Unload"));
    }
}

TEST_F(BrowseForCartTest, DisplayModesHoldTheWindowSize) {
    // A users directory with a logged-on user restores the browser's saved settings.
    WriteFile("Users/.keep", "");
    UserDirectory = std::make_shared<Directory>();
    UserDirectory->SetDataFolder(Path("Users"));
    ASSERT_TRUE(UserDirectory->Open("Users", Path("Users")));
    const std::string guid = UserDirectory->AddUser("presenter", "secret", "");
    ASSERT_EQ(UserDirectory->LogOnUser(UserDirectory->UserByGuid(guid), "Lumora"), 0);
    const std::string key = MediaBrowserWidget::SettingsKey("Vuvavirez3", "AudioBrowser");
    IniRegistryHelper::WriteRegistryDword(Hive::CurrentUser, key, "DisplayMode", 3);

    Browse([](frmMediaBrowser& window) {
        // The saved mode 3 was switched back to 2 before the window showed.
        EXPECT_EQ(window.Browser().DisplayMode(), 2);
        EXPECT_EQ(window.HeightTwips(), 7060);
        EXPECT_EQ(window.Limits().maxheight(), 7060);

        window.Browser().SetDisplayMode(3);
        EXPECT_EQ(window.Limits().minheight(), 2000);
        EXPECT_EQ(window.Limits().maxheight(), 90000);
        window.ResizeTwips(12000, 3000);
        EXPECT_EQ(window.HeightTwips(), 3000);

        // A mode the window does not know keeps the limits and still clamps the size.
        window.ModeChange(7);
        EXPECT_EQ(window.Limits().minwidth(), 5610);
        EXPECT_EQ(window.Limits().maxheight(), 90000);
        EXPECT_EQ(window.WidthTwips(), 12000);
        EXPECT_EQ(window.HeightTwips(), 3000);

        window.Browser().SetDisplayMode(1);
        EXPECT_EQ(window.WidthTwips(), 10950);
        EXPECT_EQ(window.HeightTwips(), 9000);
        EXPECT_EQ(window.minimumSize(), window.maximumSize());
        window.ResizeTwips(20000, 2000);
        EXPECT_EQ(window.size(), window.minimumSize());
        window.close();
    });
    // Closing stored the mode the browser was left in.
    EXPECT_EQ(IniRegistryHelper::ReadRegistryDword(Hive::CurrentUser, key, "DisplayMode", 0), 1);
}

TEST(MediaBrowserModesTest, EachDisplayModeHasItsSizeLimits) {
    struct Case {
        int32_t Mode;
        bool Known;
        int32_t MinWidth, MinHeight, MaxWidth, MaxHeight;
    };
    const std::vector<Case> cases = {
        {1, true, 10950, 9000, 10950, 9000},
        {2, true, 5610, 7060, 90000, 7060},
        {3, true, 5610, 2000, 90000, 90000},
        {0, false, 0, 0, 0, 0},
        {4, false, 0, 0, 0, 0},
        {-1, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Mode);
        const auto limits = MediaBrowserModes::LimitsOf(c.Mode);
        ASSERT_EQ(limits.has_value(), c.Known);
        if (c.Known) {
            EXPECT_EQ(limits->MinWidth, c.MinWidth);
            EXPECT_EQ(limits->MinHeight, c.MinHeight);
            EXPECT_EQ(limits->MaxWidth, c.MaxWidth);
            EXPECT_EQ(limits->MaxHeight, c.MaxHeight);
        }
    }
}

TEST_F(BrowseForCartTest, EditAndImportRequestsReachTheirHooksOnlyForAMediaId) {
    std::vector<int32_t> edited;
    std::vector<int32_t> imported;
    Services.EditAudioExternally = [&](int32_t id) { edited.push_back(id); };
    Services.ImportFileToMediaId = [&](int32_t id) { imported.push_back(id); };
    Browse([](frmMediaBrowser& window) {
        // An id the library does not know is not edited.
        window.ctlBrowser_EditItem(9999);
        window.SetHDReference("1300");
        window.Browser().EditSelected();
        window.Browser().ImportSelected();
        window.SetHDReference("1234abc");
        window.Browser().ImportSelected();
        window.SetHDReference("abc");
        window.Browser().ImportSelected();
        window.close();
    });
    EXPECT_EQ(edited, std::vector<int32_t>({1300}));
    EXPECT_EQ(imported, std::vector<int32_t>({1300, 1234}));
    // A selection without a media number is refused with a message, not imported into id 0.
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(Messages.Messages[0].Text, frmMediaBrowser::NoMediaIdText);

    // Without an editor or an import wired in, neither is offered.
    Services.EditAudioExternally = nullptr;
    Services.ImportFileToMediaId = nullptr;
    Browse([](frmMediaBrowser& window) {
        window.SetHDReference("abc");
        window.Browser().ImportSelected();
        window.close();
    });
    EXPECT_EQ(Messages.Messages.size(), 1u);
}

// Each request button follows its own hook: the browser opened with only one of them offers that
// request alone, its button enabled and its request passed on, and the other's button disabled.
TEST_F(BrowseForCartTest, EachRequestIsOfferedOnlyWithItsOwnHook) {
    for (const bool edit : {false, true}) {
        for (const bool import : {false, true}) {
            SCOPED_TRACE(std::string(edit ? "an editor" : "no editor") + ", " +
                         (import ? "an import" : "no import"));
            std::vector<int32_t> edited;
            std::vector<int32_t> imported;
            Services.EditAudioExternally = nullptr;
            Services.ImportFileToMediaId = nullptr;
            if (edit) {
                Services.EditAudioExternally = [&](int32_t id) { edited.push_back(id); };
            }
            if (import) {
                Services.ImportFileToMediaId = [&](int32_t id) { imported.push_back(id); };
            }
            std::map<QString, bool> enabled;
            Browse([&](frmMediaBrowser& window) {
                for (const QPushButton* button : window.findChildren<QPushButton*>()) {
                    enabled[button->text()] = button->isEnabled();
                }
                window.SetHDReference("1300");
                window.Browser().EditSelected();
                window.Browser().ImportSelected();
                window.close();
            });
            ASSERT_EQ(enabled.count("&Edit"), 1u);
            ASSERT_EQ(enabled.count("&Import"), 1u);
            EXPECT_EQ(enabled["&Edit"], edit);
            EXPECT_EQ(enabled["&Import"], import);
            EXPECT_EQ(edited, edit ? std::vector<int32_t>({1300}) : std::vector<int32_t>());
            EXPECT_EQ(imported, import ? std::vector<int32_t>({1300}) : std::vector<int32_t>());
        }
    }
}

TEST_F(BrowseForCartTest, EditWithNoAudioEditorSetUpSaysSoAndWhatToSet) {
    // The program's own wiring, with the editor looked for in a folder that has none.
    ASSERT_TRUE(IniRegistryHelper::WriteRegistryString(Hive::LocalMachine, LV5HelperFN::kEditorKey,
                                                       LV5HelperFN::kEditorLocationValue, Path("NoEditor")));
    Services.EditAudioExternally = [](int32_t id) { LV5HelperFN::EditAudioExternally(id); };
    Browse([](frmMediaBrowser& window) {
        window.SetHDReference("1300");
        window.Browser().EditSelected();
        window.close();
    });
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_EQ(Messages.Messages[0].Text, LV5HelperFN::NoEditorText(Path("NoEditor/LumoraVeluraEdit5.exe")));
}

class CartPadTest : public BrowseForCartTest {};

TEST_F(CartPadTest, SendingToThePadLoadsItInsideTheMainWindowAndAddsTheItemsInOrder) {
    EXPECT_EQ(Services.Pad(), nullptr);
    Browse([](frmMediaBrowser& window) {
        Select(window, {"1300", "1400", "1234"});
        window.Browser().SendSelectionToPad();
        window.close();
    });
    frmPad* pad = Services.Pad();
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->windowTitle(), "Pad");
    EXPECT_EQ(pad->mdiArea(), &Area);
    EXPECT_TRUE(pad->isVisible());
    EXPECT_EQ(pad->WidthTwips(), 3480);
    // In table order, the first of the batch marked.
    EXPECT_EQ(pad->Pad().References(), std::vector<std::string>({"1234", "1300", "1400"}));
    EXPECT_EQ(pad->Pad().MarkedReference(), "1234");
    EXPECT_EQ(pad->Pad().DragText(1), MediaDatabase->GetItem("1300")->ToText());

    // A further send adds below, to the same pad.
    auto more = std::make_shared<MediaItemList>();
    more->Add(MediaDatabase->GetItem("abc"));
    Services.SendToPad(more);
    EXPECT_EQ(Services.Pad(), pad);
    EXPECT_EQ(pad->Pad().References(), std::vector<std::string>({"1234", "1300", "1400", "abc"}));
    EXPECT_EQ(pad->Pad().MarkedReference(), "abc");
}

TEST_F(CartPadTest, AnEmptyListStillLoadsThePadAndNoListDoesNothing) {
    Services.SendToPad(nullptr);
    EXPECT_EQ(Services.Pad(), nullptr);
    Services.SendToPad(std::make_shared<MediaItemList>());
    ASSERT_NE(Services.Pad(), nullptr);
    EXPECT_TRUE(Services.Pad()->isVisible());
    EXPECT_TRUE(Services.Pad()->Pad().References().empty());
    // Closed by its close box, the pad goes; the next send loads it afresh.
    Services.Pad()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Services.Pad(), nullptr);
}

TEST_F(CartPadTest, TheBrowseRequestOpensTheBrowserModallyAndTakesTheChosenNumber) {
    Services.SendToPad(std::make_shared<MediaItemList>());
    frmPad& pad = *Services.Pad();
    struct Case {
        const char* Choice; // nullptr: closed without a choice
        const char* Argument;
    };
    const std::vector<Case> cases = {
        {"1234abc", "1234"}, {"1300", "1300"}, {"abc", "keep"}, {nullptr, "keep"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Choice != nullptr ? c.Choice : "none");
        bool modal = false;
        Services.BrowserShown = [&](frmMediaBrowser& window) {
            modal = window.windowModality() == Qt::ApplicationModal;
            if (c.Choice == nullptr) {
                window.close();
                return;
            }
            window.SetHDReference(c.Choice);
            window.ctlBrowser_ItemChosen();
        };
        std::string argument = "keep";
        pad.ctlPad_BrowseForCart(argument);
        EXPECT_TRUE(modal);
        EXPECT_EQ(argument, c.Argument);
    }
    // The pad's own browse button adds the chosen cart.
    Services.BrowserShown = [](frmMediaBrowser& window) {
        window.SetHDReference("1400");
        window.ctlBrowser_ItemChosen();
    };
    pad.Pad().Browse();
    EXPECT_EQ(pad.Pad().References(), std::vector<std::string>({"1400"}));
}

TEST_F(CartPadTest, ThePadKeepsItsMarginAndIsLeftAloneWhileMinimised) {
    Services.SendToPad(std::make_shared<MediaItemList>());
    frmPad& pad = *Services.Pad();
    pad.ResizeTwips(4000, 6000);
    QCoreApplication::processEvents();
    const QRect place = pad.PadRectTwips();
    EXPECT_EQ(place.left(), 60);
    EXPECT_EQ(place.top(), 60);
    EXPECT_EQ(place.width(), pad.InnerWidthTwips() - 120);
    EXPECT_EQ(place.height(), pad.InnerHeightTwips() - 120);
    EXPECT_EQ(pad.Pad().geometry(), QRect(4, 4, pad.widget()->width() - 8, pad.widget()->height() - 8));
    // The limiter holds the width between 3480 and 4575.
    pad.ResizeTwips(9000, 6000);
    EXPECT_EQ(pad.WidthTwips(), 4575);

    const QRect before = pad.Pad().geometry();
    pad.showMinimized();
    QCoreApplication::processEvents();
    pad.Form_Resize();
    EXPECT_EQ(pad.Pad().geometry(), before);
    pad.showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(pad.Pad().geometry(), QRect(4, 4, pad.widget()->width() - 8, pad.widget()->height() - 8));
}

// The pad takes only the keys that are shortcuts: a plain key still reaches the button that
// has the focus (Space marks the second cart), while Ctrl+1 on that button fires the group.
TEST_F(CartPadTest, APlainKeyReachesThePadsButtonsWhileShortcutsAreTakenByThePad) {
    auto items = std::make_shared<MediaItemList>();
    items->Add(MediaDatabase->GetItem("1300"));
    items->Add(MediaDatabase->GetItem("1400"));
    Services.SendToPad(items);
    frmPad& pad = *Services.Pad();
    ASSERT_EQ(pad.Pad().MarkedReference(), "1300");
    QApplication::setActiveWindow(pad.window());
    QWidget& second = pad.Pad().Button(1);
    second.setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    const QWidget* focus = QApplication::focusWidget();
    ASSERT_EQ(focus, &second) << (focus != nullptr ? typeid(*focus).name() : "none");

    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(&second, &space);
    QKeyEvent spaceUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(&second, &spaceUp);
    EXPECT_EQ(pad.Pad().MarkedReference(), "1400");
    EXPECT_TRUE(MainWindow.Calls.empty());

    Type(pad, Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(MainWindow.Calls, std::vector<std::string>({"hovCartGroup_Click 1"}));
    EXPECT_EQ(pad.Pad().MarkedReference(), "1400");
}

TEST_F(CartPadTest, CtrlShortcutsWorkInTheBrowserAndThePadAndOnlyEscapeClosesTheBrowser) {
    Services.SendToPad(std::make_shared<MediaItemList>());
    frmPad& pad = *Services.Pad();
    // Ctrl+1 fires split-group button 1 from the pad.
    Type(pad, Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(MainWindow.Calls, std::vector<std::string>({"hovCartGroup_Click 1"}));
    EXPECT_TRUE(pad.isVisible());

    MainWindow.Calls.clear();
    bool openAfterCtrl1 = false;
    std::string result = Browse([&](frmMediaBrowser& window) {
        window.SetHDReference("1300");
        Type(window, Qt::Key_1, Qt::ControlModifier);
        openAfterCtrl1 = window.isVisible();
        // Ctrl+Alt+Escape kills every output, telling the slaves first, and closes the browser.
        Type(window, Qt::Key_Escape, Qt::ControlModifier | Qt::AltModifier);
    });
    EXPECT_TRUE(openAfterCtrl1);
    EXPECT_EQ(MainWindow.Calls, std::vector<std::string>({"hovCartGroup_Click 1"}));
    EXPECT_EQ(Network.Calls.back(), "KILL");
    EXPECT_EQ(result, "");
}

// Escape closes the pad from whichever of its controls has the keys, as its close box does;
// Ctrl+Alt+Escape stays the stop of every output and leaves the pad open.
TEST_F(CartPadTest, EscapeClosesThePadAndCtrlAltEscapeStopsTheOutputsInstead) {
    auto items = std::make_shared<MediaItemList>();
    items->Add(MediaDatabase->GetItem("1300"));
    Services.SendToPad(items);
    frmPad* pad = Services.Pad();
    QApplication::setActiveWindow(pad->window());
    QWidget& button = pad->Pad().Button(0);
    button.setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), &button);

    Press(button, Qt::Key_Escape, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(Network.Calls.back(), "KILL");
    EXPECT_TRUE(pad->isVisible());

    Press(button, Qt::Key_Escape);
    EXPECT_FALSE(pad->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Services.Pad(), nullptr);
}

// Where a widget's rectangle stands in the area.
QRect InArea(const QWidget& widget, const QRect& inWidget, const QMdiArea& area) {
    return {widget.mapTo(area.viewport(), inWidget.topLeft()), inWidget.size()};
}
QRect InArea(const QWidget& widget, const QMdiArea& area) {
    return InArea(widget, widget.rect(), area);
}

// The split windows tiled as the main window tiles them, at the sizes an operator runs it at, with
// four and with twelve splits. The pad never hides a split's whole log view or bar. Where the area
// leaves room it reaches into no split's name, no future-log panel and no time left on a bar, and
// with four splits it hides none of the log views' times, carts and lengths; where twelve splits
// leave no band as tall as the pad (the tiled titles and status bars stand closer than the pad's
// least height, and the room between two names or two future-log texts is narrower than the pad),
// it covers one name and one future-log text, the fewest any place can, and reaches into no more
// than two of the texts beside.
TEST_F(CartPadTest, ThePadHidesWhatTheOperatorReadsLeastOfTheSplitWindows) {
    const struct {
        const char* name;
        QSize area; // the main window's area for the split windows at that screen size
        int16_t splits;
        int names;       // the split names it may cut
        int futureTexts; // the future-log panels' texts it may cover
        int texts;       // the future-log panels beside their texts and times left it may reach into
    } cases[] = {
        {"1280x720, 4 splits", {1085, 623}, 4, 0, 0, 0},   {"1366x768, 4 splits", {1171, 671}, 4, 0, 0, 0},
        {"1920x1080, 4 splits", {1725, 983}, 4, 0, 0, 0},  {"1280x720, 12 splits", {1085, 623}, 12, 1, 1, 2},
        {"1366x768, 12 splits", {1171, 671}, 12, 1, 1, 2}, {"1920x1080, 12 splits", {1725, 983}, 12, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The area with its frame round the part the windows stand in.
        Area.resize(c.area + (Area.size() - Area.viewport()->size()));
        QCoreApplication::processEvents();
        ASSERT_EQ(Area.viewport()->size(), c.area);
        std::vector<std::unique_ptr<frmSplitDisplay>> windows;
        for (int16_t n = 1; n <= c.splits; ++n) {
            windows.push_back(std::make_unique<frmSplitDisplay>(n, &Area));
        }
        frmSplitDisplay& first = *windows.front();
        for (const SplitTile& tile : cApplicationController::TileSplitWindows(
                 c.splits, first.ToTwips(c.area.width()), first.ToTwips(c.area.height()))) {
            frmSplitDisplay& window = *windows[static_cast<std::size_t>(tile.SplitNumber - 1)];
            window.Move(tile.Left, tile.Top, tile.Width, tile.Height);
            window.ShowSplitName("Split " + std::to_string(tile.SplitNumber) + " : 17 Dec 2026");
            window.SetPanelText(ISplitDisplayView::PanelKVTControl, " KVT: Not configured");
            window.SetPanelText(ISplitDisplayView::PanelStatus, "Not checking logs");
            window.SetPanelText(ISplitDisplayView::PanelRemoteStatus, "No Remote");
            window.Show();
        }
        QCoreApplication::processEvents();
        Services.SendToPad(std::make_shared<MediaItemList>());
        frmPad* pad = Services.Pad();
        ASSERT_NE(pad, nullptr);
        const QRect place = pad->geometry();
        EXPECT_TRUE(Area.viewport()->rect().contains(place)) << "whole inside the area";
        EXPECT_GE(place.height(), ControlUnits::TwipsToPixels(pad->Limits().minheight(), pad->logicalDpiY()));
        int names = 0;
        int futureTexts = 0;
        int texts = 0;
        int columns = 0;
        for (const auto& window : windows) {
            const std::string split = window->SplitNamePanel().Caption().toStdString();
            const auto hidesWhole = [&](const QRect& part) { return place.intersected(part) == part; };
            const LogView& log = window->Log();
            const ProgressView& bar = window->LogPlayer().ProgressBar();
            ASSERT_TRUE(log.isVisibleTo(window.get()) && bar.isVisibleTo(window.get()));
            EXPECT_FALSE(hidesWhole(InArea(log, Area))) << "the log view of " << split;
            EXPECT_FALSE(hidesWhole(InArea(bar, Area))) << "the bar of " << split;
            const uPanel& title = window->SplitNamePanel();
            names += place.intersects(InArea(title, title.CaptionRect(), Area)) ? 1 : 0;
            const uPanel& future = window->FutureLogPanel();
            if (place.intersects(InArea(future, future.CaptionRect(), Area))) {
                ++futureTexts;
            } else if (place.intersects(InArea(future, Area))) {
                ++texts;
            }
            texts += place.intersects(InArea(bar, bar.RightTextArea(), Area)) ? 1 : 0;
            for (const QRect& column : {log.TimeColumn(), log.CartColumn()}) {
                columns += place.intersects(InArea(log, column, Area)) ? 1 : 0;
            }
        }
        EXPECT_LE(names, c.names);
        EXPECT_LE(futureTexts, c.futureTexts);
        EXPECT_LE(texts, c.texts);
        if (c.splits == 4) {
            EXPECT_EQ(columns, 0) << "the times, carts and lengths of a log view";
        }
        pad->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        windows.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
