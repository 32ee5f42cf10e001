// Uploads and downloads against loopback servers this test starts: FTPS (pyftpdlib) and
// HTTPS (python3), with a self-signed certificate trusted through the certificate-authority
// file, and a second certificate that nobody trusts.
#include "auxiliary/cWinINET.h"

#include "TransferServers.h"
#include "platform/GeneralHelper.h"
#include "support/TestDataRoot.h"
#include "support/TraceLines.h"

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The start value is fixed, so the same size gives the same bytes on each run and a failure can be
// repeated. The multiplication is meant to overflow; unsigned arithmetic wraps around.
std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    uint32_t value = 12345;
    for (char& byte : bytes) {
        value = value * 1103515245u + 12345u;
        // Bits 16 to 23 are taken because the lowest byte of such a generator repeats every 256
        // steps. Every block of 1,024 or 2,048 bytes would then look alike, and swapped or doubled
        // blocks would go unnoticed.
        byte = static_cast<char>(value >> 16);
    }
    return bytes;
}

// Each test starts the servers it needs; both serve the folder "server" under the test's root, so
// a test can place and read the remote files directly on disk.
class cWinINETTransfer : public PlatformTest {
protected:
    static constexpr size_t kThreeMegabytes = 3 * 1024 * 1024;

    void SetUp() override {
        PlatformTest::SetUp();
        GeneralHelper::SetDebugLevel(10);
        std::string error;
        ASSERT_TRUE(TransferServers::MakeCertificate(Path("trusted"), "127.0.0.1", error)) << error;
        ASSERT_TRUE(TransferServers::MakeCertificate(Path("stranger"), "127.0.0.1", error)) << error;
        // The servers are given this folder as their root, so it is made before a test can start
        // one.
        QDir().mkpath(QString::fromStdString(Path("server")));
        // Only the first certificate is made known to the client. The other names the same
        // address, so a refusal of "stranger" comes from its missing trust and not from a wrong
        // host name.
        Transfer.CertificateAuthorityFile = Path("trusted/cert.pem");
    }

    // The certificates argument is a folder under the test's root: "trusted" is accepted by
    // Transfer, "stranger" is not. With tls false the server offers no encryption.
    void StartFtp(bool tls, const std::string& certificates = "trusted") {
        const std::string missing = TransferServers::FtpServerMissing();
        ASSERT_EQ(missing, "") << "the FTP tests need the FTP server: " << missing;
        std::string error;
        ASSERT_TRUE(TransferServers::StartFtp(Ftp, Path("server"), Path(certificates), tls, error)) << error;
    }

    void StartHttp(bool tls, const std::string& certificates = "trusted") {
        std::string error;
        ASSERT_TRUE(TransferServers::StartHttp(Http, Path("server"), Path(certificates), tls, error))
            << error;
    }

    std::string FtpDestination(const std::string& remote) const {
        return "127.0.0.1:" + std::to_string(Ftp.Port()) + "/" + remote;
    }

    // A directory is listed in no particular order, so the names are sorted before tests compare
    // them. Comparing the full list also reveals temporary or backup files left behind.
    std::vector<std::string> ServerFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Path("server"))) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::vector<std::string> Traces() const { return TraceLines::AllTextsIn(Path("Windows/DebugFiles")); }

    cWinINET Transfer;
    TransferServers::Server Ftp;
    TransferServers::Server Http;
};

TEST_F(cWinINETTransfer, UploadsWholeOverTlsWithAProgressEventPerBlock) {
    StartFtp(true);
    // The 100 extra bytes make the last block a short one: 3,145,828 bytes are 1,536 full blocks
    // of 2,048 and one of 100.
    const std::string bytes = Pattern(kThreeMegabytes + 100);
    WriteFile("support.zip", bytes);
    std::vector<int16_t> percents;
    Transfer.UploadProgress = [&](int16_t percent, bool&) { percents.push_back(percent); };

    ASSERT_EQ(
        Transfer.UploadFile(Path("support.zip"), FtpDestination("support.zip"), "station", "secret", true),
        cWinINET::UploadSuccessful);

    EXPECT_EQ(ReadFile("server/support.zip"), bytes);
    EXPECT_EQ(ServerFiles(), std::vector<std::string>{"support.zip"});
    const std::string response = cWinINET::GetLastInternetResponse();
    ASSERT_FALSE(response.empty());
    // An FTP reply starts with a numeric code, so a leading digit shows that the server's answer
    // was kept. The cast is needed because isdigit is undefined for negative char values.
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(response[0])) != 0) << response;
    // Adding 2,047 before the division rounds up, which counts the short block too: 1,537 events.
    ASSERT_EQ(percents.size(), (bytes.size() + 2047) / 2048);
    EXPECT_EQ(percents.front(), cWinINET::UploadPercent(2048, static_cast<int64_t>(bytes.size())));
    // Index 767 is the 768th event, with 1,572,864 of 3,145,828 bytes sent, a hair under half,
    // which rounds to 50.
    EXPECT_EQ(percents[767], cWinINET::UploadPercent(768 * 2048, static_cast<int64_t>(bytes.size())));
    EXPECT_EQ(percents.back(), 100);
}

TEST_F(cWinINETTransfer, AnUploadReplacesAnExistingFileAndLeavesNoOldCopy) {
    StartFtp(true);
    WriteFile("server/support.zip", "the old file");
    WriteFile("support.zip", "the new file");
    ASSERT_EQ(
        Transfer.UploadFile(Path("support.zip"), FtpDestination("support.zip"), "station", "secret", true),
        cWinINET::UploadSuccessful);
    EXPECT_EQ(ReadFile("server/support.zip"), "the new file");
    EXPECT_EQ(ServerFiles(), std::vector<std::string>{"support.zip"});
}

// No bytes means no block and therefore no event, so no percentage of a zero length is ever asked
// for. The file must still appear on the server.
TEST_F(cWinINETTransfer, AZeroLengthFileGoesUpWithoutAProgressEvent) {
    StartFtp(true);
    WriteFile("empty.zip", "");
    int32_t events = 0;
    Transfer.UploadProgress = [&](int16_t, bool&) { ++events; };
    ASSERT_EQ(Transfer.UploadFile(Path("empty.zip"), FtpDestination("empty.zip"), "station", "secret", true),
              cWinINET::UploadSuccessful);
    EXPECT_EQ(events, 0);
    EXPECT_EQ(ReadFile("server/empty.zip"), "");
}

TEST_F(cWinINETTransfer, CancelledInTheFirstEventLeavesNothingOnTheServer) {
    StartFtp(true);
    WriteFile("server/support.zip", "the old file");
    // 100,000 bytes take 49 blocks, so the cancel in the first event arrives while most of the
    // file is still unsent.
    WriteFile("support.zip", Pattern(100000));
    Transfer.UploadProgress = [](int16_t, bool& cancel) { cancel = true; };
    EXPECT_EQ(
        Transfer.UploadFile(Path("support.zip"), FtpDestination("support.zip"), "station", "secret", true),
        cWinINET::UserCancelled);
    // The old file must survive with its content and no partial upload may lie beside it, so the
    // list and the bytes are both checked.
    EXPECT_EQ(ServerFiles(), std::vector<std::string>{"support.zip"});
    EXPECT_EQ(ReadFile("server/support.zip"), "the old file");
}

TEST_F(cWinINETTransfer, ASourceThatShrinksOrIsMissingEndsWithAReadError) {
    StartFtp(true);
    WriteFile("server/support.zip", "the old file");
    WriteFile("support.zip", Pattern(100000));
    const std::string source = Path("support.zip");
    // The source is cut to 1,000 bytes once the first block has gone up, so the 100,000 bytes it
    // had at the start can no longer be read. Later events would merely set the same size again.
    Transfer.UploadProgress = [&](int16_t, bool&) { fs::resize_file(source, 1000); };
    EXPECT_EQ(Transfer.UploadFile(source, FtpDestination("support.zip"), "station", "secret", true),
              cWinINET::UnableToReadSource);
    EXPECT_EQ(
        Transfer.UploadFile(Path("missing.zip"), FtpDestination("support.zip"), "station", "secret", true),
        cWinINET::UnableToReadSource);
    // Checked once for both failures: neither the upload broken off midway nor the one with no
    // source may touch the file on the server.
    EXPECT_EQ(ServerFiles(), std::vector<std::string>{"support.zip"});
    EXPECT_EQ(ReadFile("server/support.zip"), "the old file");
}

TEST_F(cWinINETTransfer, ServersThatCannotBeTrustedAreRefused) {
    StartFtp(true, "stranger");
    WriteFile("support.zip", "bytes");
    EXPECT_EQ(
        Transfer.UploadFile(Path("support.zip"), FtpDestination("support.zip"), "station", "secret", true),
        cWinINET::UnableToConnect);
    EXPECT_EQ(ServerFiles(), std::vector<std::string>{});

    StartHttp(true, "stranger");
    WriteFile("server/data.bin", "bytes");
    const std::string address = "https://127.0.0.1:" + std::to_string(Http.Port()) + "/data.bin";
    // For a download the server is the source, so a refused certificate is reported as a read
    // error, where an upload reports a failed connection.
    EXPECT_EQ(Transfer.DownloadFile(address, Path("data.bin"), false), cWinINET::UnableToReadSource);
    EXPECT_FALSE(fs::exists(Path("data.bin")));
}

TEST_F(cWinINETTransfer, PlainTransfersOnlyToThisMachine) {
    StartFtp(false);
    WriteFile("support.zip", "bytes");
    // The scheme asks for plain FTP, which is accepted here because the host is a loopback
    // address.
    EXPECT_EQ(Transfer.UploadFile(Path("support.zip"), "ftp://" + FtpDestination("support.zip"), "station",
                                  "secret", true),
              cWinINET::UploadSuccessful);
    EXPECT_EQ(ReadFile("server/support.zip"), "bytes");
    // Without "ftp://" the same server is refused: it offers no TLS.
    EXPECT_EQ(
        Transfer.UploadFile(Path("support.zip"), FtpDestination("again.zip"), "station", "secret", true),
        cWinINET::UnableToConnect);

    // This address lies in a range reserved for documentation. A refusal and a failed connection
    // return the same code, so the trace lines checked below are what prove that the transfer was
    // refused on purpose.
    EXPECT_EQ(
        Transfer.UploadFile(Path("support.zip"), "ftp://192.0.2.1/support.zip", "station", "secret", true),
        cWinINET::UnableToConnect);
    EXPECT_EQ(Transfer.DownloadFile("http://192.0.2.1/data.bin", Path("data.bin"), false),
              cWinINET::UnableToReadSource);
    // A file address is turned down as well, with the result of an unreadable source.
    EXPECT_EQ(Transfer.DownloadFile("file:///etc/hostname", Path("data.bin"), false),
              cWinINET::UnableToReadSource);
    const auto traces = Traces();
    EXPECT_NE(
        std::find(traces.begin(), traces.end(),
                  "UploadFile: plain FTP refused to 192.0.2.1: the password and the file would cross the "
                  "network unencrypted"),
        traces.end());
    EXPECT_NE(
        std::find(traces.begin(), traces.end(),
                  "DownloadFile: plain http refused to 192.0.2.1: the answer could be changed on its way"),
        traces.end());
}

TEST_F(cWinINETTransfer, DownloadsWholeAndPumpsEventsEveryTenthBlock) {
    StartHttp(true);
    const std::string bytes = Pattern(kThreeMegabytes);
    WriteFile("server/data.bin", bytes);
    // An older copy is in place, so the test also shows that a successful download replaces it.
    WriteFile("data.bin", "the old copy");
    int32_t pumps = 0;
    Transfer.DoEvents = [&] { ++pumps; };
    const std::string address = "https://127.0.0.1:" + std::to_string(Http.Port()) + "/data.bin";
    ASSERT_EQ(Transfer.DownloadFile(address, Path("data.bin"), true), cWinINET::UploadSuccessful);
    EXPECT_EQ(ReadFile("data.bin"), bytes);
    // Blocks hold at most 1,024 bytes, so 3 MB take at least 3,072 of them.
    EXPECT_GE(pumps, 3072 / 10);

    pumps = 0;
    // The handler is still set, so the zero below comes from the last argument, which turns the
    // pumping off.
    ASSERT_EQ(Transfer.DownloadFile(address, Path("again.bin"), false), cWinINET::UploadSuccessful);
    EXPECT_EQ(pumps, 0);
}

TEST_F(cWinINETTransfer, ADownloadOfUnderTenBlocksLetsTheWindowsRedrawOnceAfterItsFirstBlock) {
    StartHttp(true);
    const std::string address = "https://127.0.0.1:" + std::to_string(Http.Port()) + "/small.bin";
    // One byte makes a single block; 3,000 bytes fill two blocks and leave 952 for a third. Both
    // stay under ten, where counting only full tens would never pump.
    for (const std::size_t size : {std::size_t{1}, std::size_t{3000}}) {
        SCOPED_TRACE(size);
        const std::string bytes = Pattern(size);
        WriteFile("server/small.bin", bytes);
        int32_t pumps = 0;
        Transfer.DoEvents = [&] { ++pumps; };
        ASSERT_EQ(Transfer.DownloadFile(address, Path("small.bin"), true), cWinINET::UploadSuccessful);
        EXPECT_EQ(ReadFile("small.bin"), bytes);
        // At most 1,024 bytes a block: one to three blocks, so one chance to redraw, at the first.
        EXPECT_EQ(pumps, 1);
    }
}

TEST_F(cWinINETTransfer, AFailedDownloadLeavesTheFileAsItWas) {
    StartHttp(false);
    WriteFile("data.bin", "the old copy");
    const std::string base = "http://127.0.0.1:" + std::to_string(Http.Port());
    EXPECT_EQ(Transfer.DownloadFile(base + "/missing.bin", Path("data.bin"), false),
              cWinINET::UnableToReadSource);
    EXPECT_EQ(Transfer.DownloadFile(base + "/broken", Path("data.bin"), false), cWinINET::UnableToReadSource);
    EXPECT_EQ(Transfer.DownloadFile(base + "/broken", Path("new.bin"), false), cWinINET::UnableToReadSource);
    EXPECT_EQ(ReadFile("data.bin"), "the old copy");
    EXPECT_FALSE(fs::exists(Path("new.bin")));
    // Names containing "bin" are counted in the folder of the destination. Only data.bin may be
    // there, so a temporary file named after either target would raise the count.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(Root())) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(std::count_if(left.begin(), left.end(),
                            [](const std::string& name) { return name.find("bin") != std::string::npos; }),
              1);
    // The source is readable now, so the missing folder is the only thing that can fail and the
    // result must name the destination.
    WriteFile("server/data.bin", "bytes");
    EXPECT_EQ(Transfer.DownloadFile(base + "/data.bin", Path("no/such/folder/data.bin"), false),
              cWinINET::UnableToWriteDestination);
}

TEST_F(cWinINETTransfer, PingAnswersOrSaysWhyNot) {
    // The ending ".invalid" is reserved and never resolves, so this fails whatever network the
    // machine has.
    EXPECT_EQ(cWinINET::PingComputer("no-such-host.invalid"), -1);
    const int32_t result = cWinINET::PingComputer("127.0.0.1");
    // Not every system lets an ordinary process open an echo socket. Either outcome passes, but a
    // -1 must be explained by a trace line that begins with this text.
    if (result == -1) {
        const auto traces = Traces();
        EXPECT_TRUE(std::any_of(traces.begin(), traces.end(), [](const std::string& line) {
            return line.rfind("PingComputer: no echo socket: ", 0) == 0;
        }));
    } else {
        // Zero is a valid answer, so callers must test for -1 and not for zero.
        EXPECT_GE(result, 0);
    }
}

} // namespace
