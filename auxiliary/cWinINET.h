// Small internet utilities: an FTP upload with progress and cancellation, the download of an
// address to a local file, the URL codecs, a server's last response, a ping, and the texts of
// the upload result codes. Transfers go through libcurl with TLS required and the server's
// certificate and host name checked; plain FTP and HTTP are allowed only to this machine.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class cWinINET {
public:
    // Result codes of UploadFile and DownloadFile.
    enum Result : int32_t {
        UploadSuccessful = 0,
        NoInternetConnection = 1,
        UnableToConnect = 2,
        UnableToWriteDestination = 3,
        UnableToReadSource = 4,
        UserCancelled = 5,
    };

    // Raised after each block an upload sends: the percentage sent (0..100) and the cancel
    // answer, False when raised.
    std::function<void(int16_t Percent, bool& CancelUpload)> UploadProgress;
    // Lets pending window events run during a download; the program pumps Qt's loop here.
    std::function<void()> DoEvents;
    // A certificate-authority bundle that the server's certificate must chain to; empty: the
    // system's trusted authorities.
    std::string CertificateAuthorityFile;

    // Sends fName to the destination: the server (host, or host:port; port 21 when none), "/"
    // and the remote path below the login folder; "ftp://" in front asks for plain FTP, which
    // only a loopback server gets. The file goes up under a temporary name beside the remote
    // path and is renamed into place, the old file kept as ".old" until the new one stands.
    int32_t UploadFile(const std::string& fName, const std::string& Destination, const std::string& UserName,
                       const std::string& Password, bool PassiveUpload);
    // Fetches an https address (plain http only from a loopback host) into fName, replaced
    // only once the whole answer has arrived with a success status.
    int32_t DownloadFile(const std::string& Address, const std::string& fName, bool PeriodicDoevents);

    static std::string URLEncode(const std::string& SourceString, bool ReplaceSpaces);
    static std::string URLEncode2(const std::string& sWork);
    static std::string URLEncodeB2(const std::string& sWork);
    // Fails (no value) when a "%" is not followed by a hexadecimal number.
    static std::optional<std::string> URLDecodeB2(const std::string& sWork);
    // Never fails: malformed escapes are copied unchanged.
    static std::string URLDecode2(const std::string& sWork);

    // The last response line a server sent to a transfer of this thread; empty when none.
    static std::string GetLastInternetResponse();
    // Round-trip milliseconds of one echo request; -1 when the name does not resolve, the
    // system allows no echo socket or the reply reports a failure; -255 when no reply comes
    // within 2 seconds.
    static int32_t PingComputer(const std::string& strComputerName);
    static std::string GetUploadResultDescription(int32_t eResult);

    // The percentage an upload reports: count × 100 / length rounded half to even, 0..100.
    static int16_t UploadPercent(int64_t count, int64_t length);
    // True for a name or address of this machine's loopback interface.
    static bool IsLoopbackHost(const std::string& host);
};
