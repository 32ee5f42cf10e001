// The automatic logon window against temporary GDM and LightDM files: when it is worth
// showing, what it loads, what OK writes, and a write that is not allowed.
#include "auxiliary/AutoLogonStore.h"
#include "auxiliary/frmAutoLogon.h"
#include "platform/FileHelper.h"
#include "platform/IniRegistryHelper.h"
#include "support/TestDataRoot.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>

namespace {

// Debian's own default configuration files, as the gdm3 and lightdm packages install them.
const std::string kDebianGdmDaemonConf = R"(# GDM configuration storage
#
# See /usr/share/gdm/gdm.schemas for a list of available options.

[daemon]
# Uncomment the line below to force the login screen to use Xorg
#WaylandEnable=false

# Enabling automatic login
#  AutomaticLoginEnable = true
#  AutomaticLogin = user1

# Enabling timed login
#  TimedLoginEnable = true
#  TimedLogin = user1
#  TimedLoginDelay = 10

[security]

[xdmcp]

[chooser]

[debug]
# Uncomment the line below to turn on debugging
# More verbose logs
# Additionally lets the X server dump core if it crashes
#Enable=true
)";

// Every key in this text is commented out and only the four section headers are live. "[Seat:*]"
// also stands inside a comment, followed by a space, so a search for the real header has to
// include the line end behind it.
const std::string kDebianLightDmConf = R"(#
# General configuration
#
# start-default-seat = True to always start one seat if none are defined in the configuration
# greeter-user = User to run greeter as
# minimum-display-number = Minimum display number to use for X servers
# minimum-vt = First VT to run displays on
# lock-memory = True to prevent memory from being paged to disk
# user-authority-in-system-dir = True if session authority should be in the system location
# guest-account-script = Script to be run to setup guest account
# logind-check-graphical = True to on start seats that are marked as graphical by logind
# log-directory = Directory to log information to
# run-directory = Directory to put running state in
# cache-directory = Directory to cache to
# sessions-directory = Directory to find sessions
# remote-sessions-directory = Directory to find remote sessions
# greeters-directory = Directory to find greeters
# backup-logs = True to move add a .old suffix to old log files when opening new ones
# dbus-service = True if LightDM provides a D-Bus service to control it
#
[LightDM]
#start-default-seat=true
#greeter-user=lightdm
#minimum-display-number=0
#minimum-vt=7 # Setting this to a value < 7 implies security issues, see FS#46799
#lock-memory=true
#user-authority-in-system-dir=false
#guest-account-script=guest-account
#logind-check-graphical=false
#log-directory=/var/log/lightdm
#run-directory=/var/run/lightdm
#cache-directory=/var/cache/lightdm
#sessions-directory=/usr/share/lightdm/sessions:/usr/share/xsessions:/usr/share/wayland-sessions
#remote-sessions-directory=/usr/share/lightdm/remote-sessions
#greeters-directory=$XDG_DATA_DIRS/lightdm/greeters:$XDG_DATA_DIRS/xgreeters
#backup-logs=true
#dbus-service=true

#
# Seat configuration
#
# Seat configuration is matched against the seat name glob in the section, for example:
# [Seat:*] matches all seats and is applied first.
# [Seat:seat0] matches the seat named "seat0".
# [Seat:seat-thin-client*] matches all seats that have names that start with "seat-thin-client".
#
# type = Seat type (local, xremote)
# pam-service = PAM service to use for login
# greeter-session = Session to load for greeter
# user-session = Session to load for users
# autologin-guest = True to log in as guest by default
# autologin-user = User to log in with by default (overrides autologin-guest)
# autologin-user-timeout = Number of seconds to wait before loading default user
# autologin-session = Session to load for automatic login (overrides user-session)
# autologin-in-background = True if autologin session should not be immediately activated
# exit-on-failure = True if the daemon should exit if this seat fails
#
[Seat:*]
#type=local
#pam-service=lightdm
#pam-autologin-service=lightdm-autologin
#pam-greeter-service=lightdm-greeter
#xserver-command=X
#xserver-allow-tcp=false
#greeter-session=example-gtk-gnome
#greeter-hide-users=false
#greeter-allow-guest=true
#user-session=default
#allow-user-switching=true
#allow-guest=true
#session-wrapper=lightdm-session
#autologin-guest=false
#autologin-user=
#autologin-user-timeout=0
#autologin-in-background=false
#autologin-session=
#exit-on-failure=false

#
# XDMCP Server configuration
#
# enabled = True if XDMCP connections should be allowed
# port = UDP/IP port to listen for connections on
#
[XDMCPServer]
#enabled=false
#port=177
#listen-address=
#key=
#hostname=

#
# VNC Server configuration
#
# enabled = True if VNC connections should be allowed
# command = Command to run Xvnc server with
#
[VNCServer]
#enabled=false
#command=Xvnc
#port=5900
#listen-address=
#width=1024
#height=768
#depth=8
)";

// Swaps each line feed for the given end and copies the other characters as they are. The text
// must use bare line feeds: "a\nb" becomes "a\r\nb" for the end "\r\n", but a text that already
// has CR LF would come out with "\r\r\n".
std::string WithLineEnds(const std::string& text, const std::string& end) {
    std::string result;
    for (const char c : text) {
        // The character is wrapped as a string because both branches of the conditional need one
        // type, and a char does not convert to std::string.
        result += c == '\n' ? end : std::string(1, c);
    }
    return result;
}

// Each helper call builds a new store object over the same temporary paths, so a check made after
// a write does not lean on members of the object that did the writing.
class AutoLogonTest : public PlatformTest {
protected:
    // The system's files all in the temporary folder; the display manager named by none.
    AutoLogonStore Store() const {
        // The order is GDM configuration, LightDM configuration, default manager file, service
        // link. All four are plain paths, so two of them swapped would still compile.
        return AutoLogonStore(Path("gdm3/daemon.conf"), Path("lightdm/lightdm.conf"),
                              Path("X11/default-display-manager"), Path("systemd/display-manager.service"));
    }
    // Resolves to GDM only because the tests that call it have no LightDM file at that moment and
    // name no manager, which leaves GDM as the single one installed.
    AutoLogonStore Gdm() const { return Store(); }
    // No test writes none/daemon.conf, so GDM counts as not installed here even when the same test
    // has already written gdm3/daemon.conf.
    AutoLogonStore LightDm() const {
        return AutoLogonStore(Path("none/daemon.conf"), Path("lightdm/lightdm.conf"),
                              Path("X11/default-display-manager"), Path("systemd/display-manager.service"));
    }
    // The display-manager service as systemd links it, to a unit file of the name.
    void LinkService(const std::string& unit) {
        // The unit file comes first so that the link points at something that exists. The
        // manager's name is carried by the last part of the link's target.
        WriteFile("lib/systemd/system/" + unit, "[Unit]\n");
        FileHelper::CreateFolderPath(Path("systemd"));
        // QFile::link takes the target first and the new link second, and it fails when the link
        // name is already taken, so a caller that links twice must remove the old link in between.
        // A failed assertion here leaves this helper only, not the test that called it.
        ASSERT_TRUE(QFile::link(QString::fromStdString(Path("lib/systemd/system/" + unit)),
                                QString::fromStdString(Path("systemd/display-manager.service"))));
    }
};

// The rows pin down an order of precedence: the default manager file, then the service link, then
// the only manager installed. A manager that is named still needs its configuration file: with
// lightdm named and its file absent the answer is None, although GDM is installed. With nobody
// named and both installed there is no guess either.
TEST_F(AutoLogonTest, TheDisplayManagerInUseIsTheOneTheSystemNames) {
    using Manager = AutoLogonStore::Manager;
    const struct {
        const char* name;
        const char* defaultManager; // "" for no such file
        const char* service;        // "" for no link
        bool gdmInstalled;
        bool lightDmInstalled;
        Manager expected;
    } cases[] = {
        {"LightDM named, GDM installed too", "/usr/sbin/lightdm\n", "", true, true, Manager::LightDm},
        {"GDM named", "/usr/sbin/gdm3\n", "", true, true, Manager::Gdm},
        {"LightDM by its service alone", "", "lightdm.service", true, true, Manager::LightDm},
        {"GDM by its service alone", "", "gdm3.service", true, true, Manager::Gdm},
        {"the file outranks the link", "/usr/sbin/lightdm\n", "gdm3.service", true, true, Manager::LightDm},
        {"another manager", "/usr/bin/sddm\n", "", true, true, Manager::None},
        {"named but its file missing", "/usr/sbin/lightdm\n", "", true, false, Manager::None},
        {"none named, GDM alone installed", "", "", true, false, Manager::Gdm},
        {"none named, both installed", "", "", true, true, Manager::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous row left. Without it the gdm3.service link of the fifth row
        // would still be there for the rows that name no manager, and LinkService could not create
        // its link a second time. Removing the link leaves the unit file it points to in place.
        for (const char* file : {"gdm3/daemon.conf", "lightdm/lightdm.conf", "X11/default-display-manager",
                                 "systemd/display-manager.service"}) {
            QFile::remove(QString::fromStdString(Path(file)));
        }
        // Installed means no more than that the configuration file is there, with the
        // distribution's default text in it.
        if (c.gdmInstalled) {
            WriteFile("gdm3/daemon.conf", kDebianGdmDaemonConf);
        }
        if (c.lightDmInstalled) {
            WriteFile("lightdm/lightdm.conf", kDebianLightDmConf);
        }
        // Looks at the first character, since comparing the pointer with "" would compare
        // addresses and not text.
        if (*c.defaultManager != '\0') {
            WriteFile("X11/default-display-manager", c.defaultManager);
        }
        if (*c.service != '\0') {
            LinkService(c.service);
        }
        EXPECT_EQ(Store().Which(), c.expected);
    }
}

// Four runs, each manager with each kind of line end. The expected file is built from the
// untouched original with the key lines put directly below the section header, so a changed
// comment, a moved line or a mixed line end shows up as a difference.
TEST_F(AutoLogonTest, DebiansOwnFilesKeepEveryLineTheKeysDoNotChangeByteForByte) {
    const struct {
        const char* name;
        const std::string* defaults;
        const char* file;
        const char* program;
        std::string section;
        // A bar separates the lines; the expected lambda splits at it and gives each piece the
        // line end of the current run.
        std::string on;  // the lines switching it on, after the section's header
        // GDM has a switch of its own and keeps the account beside it. LightDM has only the user
        // key, so switching off means emptying it.
        std::string off; // the same lines switching it off
    } cases[] = {
        {"GDM", &kDebianGdmDaemonConf, "gdm3/daemon.conf", "/usr/sbin/gdm3\n", "[daemon]",
         "AutomaticLoginEnable=true|AutomaticLogin=studio",
         "AutomaticLoginEnable=false|AutomaticLogin=studio"},
        {"LightDM", &kDebianLightDmConf, "lightdm/lightdm.conf", "/usr/sbin/lightdm\n", "[Seat:*]",
         "autologin-user=studio", "autologin-user="},
    };
    for (const auto& c : cases) {
        // The loop variable is a std::string and not a const char*, so that the comparison with
        // "\n" in the trace below compares characters.
        for (const std::string end : {"\n", "\r\n"}) {
            SCOPED_TRACE(std::string(c.name) + (end == "\n" ? " LF" : " CR LF"));
            // Both installed, so only the system's naming tells which one is in use.
            WriteFile("gdm3/daemon.conf", WithLineEnds(kDebianGdmDaemonConf, end));
            WriteFile("lightdm/lightdm.conf", WithLineEnds(kDebianLightDmConf, end));
            WriteFile("X11/default-display-manager", c.program);
            const std::string original = WithLineEnds(*c.defaults, end);
            // rfind with position 0 can match only at the start, which makes it a test for the
            // prefix: "gdm3/daemon.conf" gives the LightDM file as the other one.
            const std::string other =
                std::string(c.file).rfind("gdm3", 0) == 0 ? "lightdm/lightdm.conf" : "gdm3/daemon.conf";
            const std::string otherBefore = ReadFile(other);
            // For "AutomaticLoginEnable=true|AutomaticLogin=studio" the bar is at 25, so the first
            // piece is characters 0 to 24 and start becomes 26. The second search finds no bar and
            // is cut to the length, 47; start becomes 48 and the loop ends with two lines added.
            const auto expected = [&](const std::string& lines) {
                std::string added;
                std::size_t start = 0;
                while (start <= lines.size()) {
                    // find gives npos when no bar is left, and the minimum turns that into the end
                    // of the text, so a list of one line such as "autologin-user=" needs no
                    // special case.
                    const std::size_t bar = std::min(lines.find('|', start), lines.size());
                    added += lines.substr(start, bar - start) + end;
                    start = bar + 1;
                }
                // Works on a copy, so the call for the switched-off lines starts from the original
                // again and not from the text that already has the switched-on lines.
                std::string text = original;
                // The line end belongs to the searched text. Without it the LightDM search would
                // stop at the comment that explains [Seat:*], and the lines would be expected in
                // the middle of that comment.
                const std::string header = c.section + end;
                const std::size_t at = text.find(header);
                return text.insert(at + header.size(), added);
            };

            std::string error;
            ASSERT_TRUE(Store().Write(true, "studio", error)) << error;
            EXPECT_EQ(ReadFile(c.file), expected(c.on));
            EXPECT_TRUE(Store().Enabled());
            EXPECT_EQ(Store().UserName(), "studio");
            // The second write meets the lines the first one added. As the expectation again has a
            // single insertion, they must be replaced and not added once more.
            ASSERT_TRUE(Store().Write(false, "studio", error)) << error;
            EXPECT_EQ(ReadFile(c.file), expected(c.off));
            EXPECT_FALSE(Store().Enabled());
            EXPECT_EQ(ReadFile(other), otherBefore) << "the manager not in use is left alone";
        }
    }
}

// The lines deliberately mix CR LF and LF, and the last one has no line end at all. A changed line
// loses its indentation and the spaces around the equals sign but keeps its own line end:
// "AutomaticLoginEnable = false" stays CR LF and "  AutomaticLogin=old" stays LF.
TEST_F(AutoLogonTest, ALineOfTheKeyIsChangedInPlaceWithItsOwnLineEnd) {
    WriteFile("gdm3/daemon.conf",
              "[daemon]\r\nWaylandEnable=false\nAutomaticLoginEnable = false\r\n  AutomaticLogin=old\n"
              "[security]\nDisallowTCP=true");
    std::string error;
    ASSERT_TRUE(Gdm().Write(true, "studio", error)) << error;
    EXPECT_EQ(ReadFile("gdm3/daemon.conf"),
              "[daemon]\r\nWaylandEnable=false\nAutomaticLoginEnable=true\r\nAutomaticLogin=studio\n"
              "[security]\nDisallowTCP=true");
    // Neither the section nor a final line end is here. The last line must first be ended, or the
    // new header would run on as "minimum-vt=7[Seat:*]"; the section is then added at the end of
    // the file.
    WriteFile("lightdm/lightdm.conf", "[LightDM]\nminimum-vt=7");
    ASSERT_TRUE(LightDm().Write(true, "studio", error)) << error;
    EXPECT_EQ(ReadFile("lightdm/lightdm.conf"), "[LightDM]\nminimum-vt=7\n[Seat:*]\nautologin-user=studio\n");
}

// Three things must hold together: a manager is found, its automatic logon is off, and the
// reminder has not been turned off.
TEST_F(AutoLogonTest, ShouldDisplayWhenAutomaticLogonIsOffAndTheReminderIsNotTurnedOff) {
    struct Case {
        std::string GdmText; // "" for no GDM file
        int32_t NoReminder;
        bool Expected;
    };
    // A missing key counts as off, and "True" with a capital counts as on. The fourth row leaves
    // the reminder at 0, so its false can come only from the logon being enabled.
    const std::vector<Case> cases = {
        {"[daemon]\n", 0, true},
        {"[daemon]\nAutomaticLoginEnable=false\n", 0, true},
        {"[daemon]\nAutomaticLoginEnable=false\n", 1, false},
        {"[daemon]\nAutomaticLoginEnable=True\nAutomaticLogin=radio\n", 0, false},
        {"", 0, false}, // no display manager that could do it
    };
    for (const Case& c : cases) {
        // The last row writes no file, so the one from the row before has to go, or GDM would
        // still be found.
        QFile::remove(QString::fromStdString(Path("gdm3/daemon.conf")));
        if (!c.GdmText.empty()) {
            WriteFile("gdm3/daemon.conf", c.GdmText);
        }
        // The reminder is set through a static function and does not live in the GDM file, so each
        // row sets it, also to switch off what an earlier row switched on.
        AutoLogonStore::SetNoReminder(c.NoReminder == 1);
        EXPECT_EQ(Gdm().ShouldDisplay(), c.Expected) << c.GdmText << " reminder " << c.NoReminder;
    }
}

// Two windows run one after the other over the same file. The second has a store of its own, so
// what it shows has come back from the file.
TEST_F(AutoLogonTest, TheWindowLoadsTheStoredStateAndOkWritesGdmKeepingTheOtherLines) {
    WriteFile("gdm3/daemon.conf", "# GDM configuration\n[daemon]\nWaylandEnable=false\n\n[security]\n");
    frmAutoLogon window(Gdm());
    EXPECT_FALSE(window.chkAutomaticLogon()->isChecked());
    EXPECT_FALSE(window.txtUsername()->isEnabled());
    EXPECT_FALSE(window.chkShowAgain()->isChecked());

    // click() goes the same way as a user's click, so the window's own handling has to enable the
    // name field.
    window.chkAutomaticLogon()->click();
    EXPECT_TRUE(window.txtUsername()->isEnabled());
    // The blanks around the name are there to be trimmed; the file must hold "studio".
    window.txtUsername()->setText("  studio  ");
    // The handler is called directly and the window is never shown, so its outcome is read from
    // result() without an event loop.
    window.cmdOk_Click();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    const std::string file = Path("gdm3/daemon.conf");
    // Read back with the ini helper and not with the store, so an error that the store makes alike
    // in writing and reading would not cancel itself out. The default is empty, so a missing key
    // fails too.
    EXPECT_EQ(IniRegistryHelper::ReadIniString("daemon", "AutomaticLoginEnable", "", file), "true");
    EXPECT_EQ(IniRegistryHelper::ReadIniString("daemon", "AutomaticLogin", "", file), "studio");
    EXPECT_EQ(IniRegistryHelper::ReadIniString("daemon", "WaylandEnable", "", file), "false");
    // The ini helper reads keys only, so the surviving comment line is looked for in the raw text.
    EXPECT_NE(ReadFile("gdm3/daemon.conf").find("# GDM configuration"), std::string::npos);

    frmAutoLogon again(Gdm());
    EXPECT_TRUE(again.chkAutomaticLogon()->isChecked());
    EXPECT_EQ(again.txtUsername()->text(), "studio");
    // Clearing the tick turns it off and keeps the account.
    again.chkAutomaticLogon()->click();
    again.cmdOk_Click();
    EXPECT_EQ(IniRegistryHelper::ReadIniString("daemon", "AutomaticLoginEnable", "", file), "false");
    EXPECT_EQ(IniRegistryHelper::ReadIniString("daemon", "AutomaticLogin", "", file), "studio");
}

// Switching off empties LightDM's only key for this, so the account name can no longer be read
// from that key, and UserName must still give it.
TEST_F(AutoLogonTest, LightDmKeepsTheAccountWhileAutomaticLogonIsOff) {
    WriteFile("lightdm/lightdm.conf", "[Seat:*]\ngreeter-session=example\n");
    AutoLogonStore store = LightDm();
    std::string error;
    ASSERT_TRUE(store.Write(true, "studio", error)) << error;
    EXPECT_TRUE(store.Enabled());
    ASSERT_TRUE(store.Write(false, "studio", error)) << error;
    EXPECT_FALSE(store.Enabled());
    EXPECT_EQ(store.UserName(), "studio");
    // An unrelated key of the same section has to survive both writes.
    EXPECT_EQ(IniRegistryHelper::ReadIniString("Seat:*", "greeter-session", "", Path("lightdm/lightdm.conf")),
              "example");
}

// The click alone has to store the choice, because reject() leaves the window without going
// through OK.
TEST_F(AutoLogonTest, TheReminderBoxIsStoredAtOnceEvenWhenTheWindowIsThenClosed) {
    WriteFile("gdm3/daemon.conf", "[daemon]\n");
    {
        frmAutoLogon window(Gdm());
        // The box starts unticked, so one click ticks it. Despite its name, ticked means that the
        // reminder is turned off.
        window.chkShowAgain()->click();
        window.reject();
    }
    EXPECT_EQ(AutoLogonStore::NoReminder(), 1);
    // The file still has automatic logon off, so only the stored reminder choice can make this
    // false. The unchanged file then shows that closing wrote no logon settings.
    EXPECT_FALSE(Gdm().ShouldDisplay());
    EXPECT_EQ(ReadFile("gdm3/daemon.conf"), "[daemon]\n");
}

TEST_F(AutoLogonTest, AWriteThatFailsIsReportedAndChangesNothing) {
    const std::string text = "[daemon]\nAutomaticLoginEnable=false\n";
    WriteFile("gdm3/daemon.conf", text);
    // Switched on only after the starting file has been written, since the name given matches that
    // file.
    FileHelper::FailWritesForTests("daemon.conf");
    frmAutoLogon window(Gdm());
    window.chkAutomaticLogon()->click();
    window.txtUsername()->setText("studio");
    window.cmdOk_Click();
    // Taken back before the checks, because the setting is static and a failed assertion would
    // leave the test with later writes still failing.
    FileHelper::FailWritesForTests("");
    // A failed write must not end the window as accepted. Exactly one message appears, giving both
    // the general problem and the full path of the file.
    EXPECT_NE(window.result(), QDialog::Accepted);
    ASSERT_EQ(Messages.Messages.size(), 1u);
    EXPECT_NE(Messages.Messages[0].Text.find("There was a problem setting up automatic logon"),
              std::string::npos);
    EXPECT_NE(Messages.Messages[0].Text.find(Path("gdm3/daemon.conf") + " could not be written"),
              std::string::npos);
    EXPECT_EQ(ReadFile("gdm3/daemon.conf"), text);
}

} // namespace
