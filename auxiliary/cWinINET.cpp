/*
 * Uploads a file by FTP, downloads one by HTTP or HTTPS, sends a single ICMP echo and turns result
 * codes into text. Both transfers check the server name first, take a libcurl handle from
 * NewSession, and hand a struct on the stack to a callback that runs inside curl_easy_perform. The
 * callback notes there why it stopped, and the transfer looks at those notes before libcurl's own
 * code to choose its result. An upload keeps one handle for all its steps through FtpSession: log
 * in, send under a temporary name, then rename.
 */
#include "auxiliary/cWinINET.h"

#include "foundation/twGeneral.h"
#include "platform/FileHelper.h"
#include "platform/GeneralHelper.h"
#include "platform/TextCodec.h"
#include "platform/URLCodecs.h"

#include <QHostAddress>
#include <QSaveFile>

#include <curl/curl.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr size_t kUploadBlock = 2048;
// libcurl's smallest receive buffer, so each write callback carries one block of at most this.
constexpr long kDownloadBlock = 1024;
constexpr const char* kAgent = "vb wininet";
constexpr const char* kOldSuffix = ".old";

// Shared by the header callback, the trace texts and GetLastInternetResponse. A new transfer does
// not clear it, so a connection that fails before the server answers leaves an earlier line here.
thread_local std::string g_lastResponse;

void InternetTrace(const std::string& text) {
    twGeneral::DebugLog(text, 10, 0);
}

std::string LowerCased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Keeps the last line a server answered, for GetLastInternetResponse.
size_t OnHeader(char* data, size_t size, size_t count, void*) {
    std::string line(data, size * count);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
        line.pop_back();
    }
    // The blank line that ends an HTTP header block is skipped, so after a download this holds the
    // last header line.
    if (!line.empty()) {
        g_lastResponse = line;
    }
    return size * count;
}

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
using CurlPtr = std::unique_ptr<CURL, CurlDeleter>;

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using SlistPtr = std::unique_ptr<curl_slist, SlistDeleter>;

CurlPtr NewSession() {
    // Runs once per process and its result is kept: if libcurl fails to start, every later call
    // returns null too.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!initialised) {
        return nullptr;
    }
    CurlPtr curl(curl_easy_init());
    if (curl) {
        curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, kAgent);
        // Keeps libcurl from using signals for its timeouts, which would disturb other threads.
        curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 30L);
        curl_easy_setopt(curl.get(), CURLOPT_HEADERFUNCTION, OnHeader);
        curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYHOST, 2L);
    }
    return curl;
}

// Splits "host", "host:port" or "[v6]:port"; False for an empty host or a port that is no number.
bool SplitServer(const std::string& server, std::string& host, long& port, long defaultPort) {
    // host and port may already be changed when False comes back, so callers must not use them
    // then. "[::1]:2121" gives "::1" and 2121; a bare "::1" is refused, because its first colon is
    // taken as the start of a port.
    port = defaultPort;
    std::string rest;
    if (!server.empty() && server.front() == '[') {
        const auto close = server.find(']');
        if (close == std::string::npos) {
            return false;
        }
        host = server.substr(1, close - 1);
        rest = server.substr(close + 1);
    } else {
        const auto colon = server.find(':');
        host = server.substr(0, colon);
        rest = colon == std::string::npos ? "" : server.substr(colon);
    }
    if (!rest.empty()) {
        // A colon and at most five digits, so std::stol cannot overflow; ":99999" gets through
        // here and fails the range test at the end.
        if (rest.front() != ':' || rest.size() < 2 || rest.size() > 6 ||
            !std::all_of(rest.begin() + 1, rest.end(),
                         [](unsigned char c) { return std::isdigit(c) != 0; })) {
            return false;
        }
        port = std::stol(rest.substr(1));
    }
    return !host.empty() && 0 < port && port < 65536;
}

// Puts back the brackets that SplitServer took off an IPv6 address, since a URL needs them to tell
// the address from the port.
std::string UrlHost(const std::string& host) {
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

// Each folder and name of the path percent-encoded, the separators kept.
std::string UrlPath(CURL* curl, const std::string& path) {
    // curl_easy_escape would turn a slash into %2F, so each part is escaped alone: "docs/my
    // file.txt" becomes "docs/my%20file.txt".
    std::string result;
    size_t start = 0;
    while (true) {
        const auto slash = path.find('/', start);
        const std::string part =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        char* escaped = curl_easy_escape(curl, part.c_str(), static_cast<int>(part.size()));
        if (escaped != nullptr) {
            result += escaped;
            curl_free(escaped);
        }
        if (slash == std::string::npos) {
            return result;
        }
        result += '/';
        start = slash + 1;
    }
}

// A name the server has never seen, beside the remote file, so that the real name only ever
// holds a whole file.
std::string TemporaryRemoteName(const std::string& remotePath) {
    std::random_device device;
    std::string name = "~LUM" + GeneralHelper::ToHex(device(), 8);
    const std::string extension = FileHelper::FileExtension(remotePath);
    name += "." + (extension.empty() ? std::string("TMP") : extension);
    const auto slash = remotePath.rfind('/');
    return slash == std::string::npos ? name : remotePath.substr(0, slash + 1) + name;
}

// State of one upload, shared between UploadFile and OnUploadRead. Cancel and ReadFailed tell
// UploadFile why the callback aborted, which libcurl's code alone does not.
struct UploadSource {
    std::FILE* File = nullptr;
    int64_t Count = 0;
    int64_t Length = 0;
    bool Cancel = false;
    bool ReadFailed = false;
    const std::function<void(int16_t, bool&)>* Progress = nullptr;
};

// Called by libcurl for the next bytes. When each read is filled, a 5000-byte file goes out as
// 2048, 2048 and 904 bytes and reports 41, 82 and 100 percent. A cancel given with one block takes
// effect at the next call.
size_t OnUploadRead(char* buffer, size_t size, size_t count, void* user) {
    auto& source = *static_cast<UploadSource*>(user);
    if (source.Cancel) {
        return CURL_READFUNC_ABORT;
    }
    if (source.Count >= source.Length) {
        return 0;
    }
    // Stops at the length measured beforehand, so bytes added to the file during the upload are
    // not sent. The subtraction is positive because of the test above.
    const size_t wanted =
        std::min({kUploadBlock, size * count, static_cast<size_t>(source.Length - source.Count)});
    const size_t read = std::fread(buffer, 1, wanted, source.File);
    if (read == 0) {
        // Also a file that shrank while it was sent: waiting for bytes that never come would
        // hang the program.
        source.ReadFailed = true;
        return CURL_READFUNC_ABORT;
    }
    source.Count += static_cast<int64_t>(read);
    if (source.Progress != nullptr && *source.Progress) {
        (*source.Progress)(cWinINET::UploadPercent(source.Count, source.Length), source.Cancel);
    }
    return read;
}

// One FTP session for every step of an upload, so the steps share one login.
class FtpSession {
public:
    // Borrows the handle, so its owner must outlive this object.
    FtpSession(CURL* curl, std::string base) : m_curl(curl), m_base(std::move(base)) {}

    // Sends the commands in order; True when each was answered with success.
    bool Commands(const std::vector<std::string>& commands) {
        SlistPtr list;
        for (const std::string& command : commands) {
            curl_slist* appended = curl_slist_append(list.get(), command.c_str());
            if (appended == nullptr) {
                return false;
            }
            // After the first append the returned pointer is the one already held; reset without
            // release would free the list and keep a dangling pointer. On a failed append the list
            // is still owned and gets freed.
            list.release();
            list.reset(appended);
        }
        curl_easy_setopt(m_curl, CURLOPT_URL, m_base.c_str());
        curl_easy_setopt(m_curl, CURLOPT_UPLOAD, 0L);
        // No listing is fetched: libcurl logs in if needed, runs the commands and stops at the
        // first one refused, so a failed RNFR is not followed by its RNTO. An empty list only
        // tests connection and login.
        curl_easy_setopt(m_curl, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(m_curl, CURLOPT_QUOTE, list.get());
        const CURLcode code = curl_easy_perform(m_curl);
        // The list is freed on return, while the handle lives on and would read it again in the
        // next transfer.
        curl_easy_setopt(m_curl, CURLOPT_QUOTE, nullptr);
        if (code != CURLE_OK) {
            InternetTrace(std::string("UploadFile: ") + curl_easy_strerror(code) + " (" + g_lastResponse +
                          ")");
        }
        return code == CURLE_OK;
    }

private:
    CURL* m_curl;
    std::string m_base;
};

} // namespace

// Works in integers, with the remainder doubled to find a tie. 1 of 8 is 12.5 and gives 12, the
// even neighbour; 3 of 8 is 37.5 and gives 38. A length of zero or less counts as finished.
int16_t cWinINET::UploadPercent(int64_t count, int64_t length) {
    if (length <= 0) {
        return 100;
    }
    const int64_t scaled = count * 100;
    int64_t quotient = scaled / length;
    const int64_t twiceRest = 2 * (scaled % length);
    if (twiceRest > length || (twiceRest == length && quotient % 2 != 0)) {
        ++quotient;
    }
    return static_cast<int16_t>(std::clamp<int64_t>(quotient, 0, 100));
}

bool cWinINET::IsLoopbackHost(const std::string& host) {
    if (LowerCased(host) == "localhost") {
        return true;
    }
    const QHostAddress address(QString::fromStdString(host));
    return !address.isNull() && address.isLoopback();
}

int32_t cWinINET::UploadFile(const std::string& fName, const std::string& Destination,
                             const std::string& UserName, const std::string& Password, bool PassiveUpload) {
    std::string destination = Destination;
    bool plain = false;
    if (LowerCased(destination.substr(0, 6)) == "ftp://") {
        plain = true;
        destination = destination.substr(6);
    } else if (LowerCased(destination.substr(0, 7)) == "ftps://") {
        destination = destination.substr(7);
    }
    if (destination.find('/') == std::string::npos) {
        destination += "/";
    }
    const auto slash = destination.find('/');
    const std::string server = destination.substr(0, slash);
    const std::string remotePath = destination.substr(slash + 1);
    std::string host;
    long port = 0;
    if (!SplitServer(server, host, port, 21)) {
        InternetTrace("UploadFile: no server in the destination");
        return UnableToConnect;
    }
    if (plain && !IsLoopbackHost(host)) {
        InternetTrace("UploadFile: plain FTP refused to " + host +
                      ": the password and the file would cross the network unencrypted");
        return UnableToConnect;
    }
    // The path is put into command lines such as RNFR and DELE, where a line break would end one
    // command and begin another.
    if (remotePath.find_first_of("\r\n") != std::string::npos) {
        return UnableToWriteDestination;
    }

    CurlPtr session = NewSession();
    if (!session) {
        return NoInternetConnection;
    }
    CURL* curl = session.get();
    const std::string base = "ftp://" + UrlHost(host) + ":" + std::to_string(port) + "/";
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl, CURLOPT_USE_SSL,
                     plain ? static_cast<long>(CURLUSESSL_NONE) : static_cast<long>(CURLUSESSL_ALL));
    if (!CertificateAuthorityFile.empty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, CertificateAuthorityFile.c_str());
    }
    if (!UserName.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, UserName.c_str());
    }
    if (!Password.empty()) {
        curl_easy_setopt(curl, CURLOPT_PASSWORD, Password.c_str());
    }
    // "-" selects active mode, where the server connects back to this machine and libcurl chooses
    // the address. Passive mode is libcurl's default.
    if (!PassiveUpload) {
        curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");
    }
    FtpSession ftp(curl, base);
    // Logs in before the local file is looked at, so a refused login is reported as
    // UnableToConnect even when the source is missing too.
    if (!ftp.Commands({})) {
        return UnableToConnect;
    }

    // The source is checked before anything is opened on the server, so a missing source
    // leaves the remote files untouched.
    const double measured = FileHelper::FileLength(fName);
    if (measured < 0) {
        return UnableToReadSource;
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(FileHelper::OpenStream(fName, "rb"), std::fclose);
    if (!file) {
        return UnableToReadSource;
    }
    UploadSource source;
    source.File = file.get();
    source.Length = static_cast<int64_t>(measured + 0.5);
    source.Progress = &UploadProgress;

    const std::string writeName = TemporaryRemoteName(remotePath);
    // Only the URL is percent-encoded; the FTP commands further down send the plain name.
    const std::string url = base + UrlPath(curl, writeName);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Undoes the no-body, no-upload state that Commands left on the shared handle.
    curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(source.Length));
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, OnUploadRead);
    curl_easy_setopt(curl, CURLOPT_READDATA, &source);
    const CURLcode sent = curl_easy_perform(curl);
    curl_easy_setopt(curl, CURLOPT_READDATA, nullptr);
    file.reset();

    // Tested before the transfer code, since a cancel makes libcurl report an abort, and one given
    // with the last block can still follow a complete transfer.
    if (source.Cancel) {
        ftp.Commands({"DELE " + writeName});
        return UserCancelled;
    }
    // A read failure aborts libcurl as well, so ReadFailed decides whether the source or the
    // destination is blamed.
    if (source.ReadFailed || sent != CURLE_OK) {
        if (sent != CURLE_OK && !source.ReadFailed) {
            InternetTrace(std::string("UploadFile: ") + curl_easy_strerror(sent) + " (" + g_lastResponse +
                          ")");
        }
        ftp.Commands({"DELE " + writeName});
        return source.ReadFailed ? UnableToReadSource : UnableToWriteDestination;
    }

    const std::string oldName = remotePath + kOldSuffix;
    // MDTM serves as a test for an existing file. When it fails, there is taken to be nothing to
    // set aside and this rename is skipped.
    if (ftp.Commands({"MDTM " + remotePath}) && !ftp.Commands({"RNFR " + remotePath, "RNTO " + oldName})) {
        return UnableToWriteDestination;
    }
    if (!ftp.Commands({"RNFR " + writeName, "RNTO " + remotePath})) {
        // Removes the temporary file and tries to give the old one its name back; neither answer
        // changes the result.
        ftp.Commands({"DELE " + writeName});
        ftp.Commands({"RNFR " + oldName, "RNTO " + remotePath});
        return UnableToWriteDestination;
    }
    ftp.Commands({"DELE " + oldName});
    return UploadSuccessful;
}

namespace {

// State of one download. DoEvents points at a member of the cWinINET object, which therefore has
// to live until the transfer ends, whatever the pumped events do.
struct DownloadTarget {
    QSaveFile* File = nullptr;
    int64_t Blocks = 0;
    bool PeriodicDoevents = false;
    bool WriteFailed = false;
    const std::function<void()>* DoEvents = nullptr;
};

size_t OnDownloadWrite(char* data, size_t size, size_t count, void* user) {
    auto& target = *static_cast<DownloadTarget*>(user);
    const size_t bytes = size * count;
    ++target.Blocks;
    // Runs for blocks 1, 11, 21 and so on, so with blocks of at most 1024 bytes events get a turn
    // at least every 10 KB received.
    if (target.PeriodicDoevents && target.Blocks % 10 == 1 && target.DoEvents != nullptr &&
        *target.DoEvents) {
        (*target.DoEvents)();
    }
    if (target.File->write(data, static_cast<qint64>(bytes)) != static_cast<qint64>(bytes)) {
        target.WriteFailed = true;
        return 0;
    }
    return bytes;
}

} // namespace

int32_t cWinINET::DownloadFile(const std::string& Address, const std::string& fName, bool PeriodicDoevents) {
    const std::string scheme =
        LowerCased(Address.substr(0, Address.find("://") == std::string::npos ? 0 : Address.find("://")));
    const bool secure = scheme == "https";
    if (!secure && scheme != "http") {
        InternetTrace("DownloadFile: only https addresses are fetched: " + Address);
        return UnableToReadSource;
    }
    const std::string rest = Address.substr(scheme.size() + 3);
    std::string authority = rest.substr(0, rest.find_first_of("/?#"));
    authority = authority.substr(authority.find('@') == std::string::npos ? 0 : authority.find('@') + 1);
    std::string host;
    long port = 0;
    if (!SplitServer(authority, host, port, secure ? 443 : 80)) {
        return UnableToReadSource;
    }
    if (!secure && !IsLoopbackHost(host)) {
        InternetTrace("DownloadFile: plain http refused to " + host +
                      ": the answer could be changed on its way");
        return UnableToReadSource;
    }

    CurlPtr session = NewSession();
    if (!session) {
        return NoInternetConnection;
    }
    CURL* curl = session.get();
    // The file stays as it was until the whole answer is in: a broken transfer or an error
    // page never replaces it.
    QSaveFile file(QString::fromStdString(TextCodec::ToUtf8(FileHelper::NormalisePath(fName))));
    if (!file.open(QIODevice::WriteOnly)) {
        return UnableToWriteDestination;
    }
    DownloadTarget target;
    target.File = &file;
    target.PeriodicDoevents = PeriodicDoevents;
    target.DoEvents = &DoEvents;
    curl_easy_setopt(curl, CURLOPT_URL, Address.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, secure ? "https" : "http");
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, kDownloadBlock);
    if (!CertificateAuthorityFile.empty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, CertificateAuthorityFile.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnDownloadWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &target);
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // Tested first, because the short count returned by the callback also makes libcurl report an
    // error, which would otherwise be blamed on the source.
    if (target.WriteFailed) {
        file.cancelWriting();
        return UnableToWriteDestination;
    }
    // curl_easy_perform succeeds for a 404 as well, hence the status test. Redirects are not
    // followed, so a 301 also ends here.
    if (code != CURLE_OK || status < 200 || status > 299) {
        InternetTrace("DownloadFile: " + std::string(curl_easy_strerror(code)) + ", status " +
                      std::to_string(status));
        file.cancelWriting();
        return UnableToReadSource;
    }
    return file.commit() ? UploadSuccessful : UnableToWriteDestination;
}

std::string cWinINET::URLEncode(const std::string& SourceString, bool ReplaceSpaces) {
    return URLCodecs::URLEncode(SourceString, ReplaceSpaces);
}

std::string cWinINET::URLEncode2(const std::string& sWork) {
    return URLCodecs::URLEncode2(sWork);
}

std::string cWinINET::URLEncodeB2(const std::string& sWork) {
    return URLCodecs::URLEncodeB2(sWork);
}

std::optional<std::string> cWinINET::URLDecodeB2(const std::string& sWork) {
    return URLCodecs::URLDecodeB2(sWork);
}

std::string cWinINET::URLDecode2(const std::string& sWork) {
    return URLCodecs::URLDecode2(sWork);
}

// A line of 1024 characters or more gives an empty string, not a shortened one.
std::string cWinINET::GetLastInternetResponse() {
    return g_lastResponse.size() < 1024 ? g_lastResponse : std::string();
}

int32_t cWinINET::PingComputer(const std::string& strComputerName) {
    const std::string name = strComputerName.substr(0, 64);
    addrinfo hints{};
    // IPv4 only, which is also what lets the address be copied into a sockaddr_in below. The first
    // address found is used.
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
        InternetTrace("PingComputer: " + name + " could not be resolved");
        return -1;
    }
    sockaddr_in target{};
    std::memcpy(&target, found->ai_addr, sizeof(target));
    ::freeaddrinfo(found);

    // A datagram echo socket needs no privilege where the system's ping group range allows it.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0) {
        InternetTrace(std::string("PingComputer: no echo socket: ") + std::strerror(errno) +
                      " (net.ipv4.ping_group_range does not hold this user's group)");
        return -1;
    }
    const int ttl = 255;
    ::setsockopt(fd, IPPROTO_IP, IP_TTL, &ttl, sizeof(ttl));
    // An 8-byte header and 32 bytes of filling, 40 in all. The identifier and checksum stay zero
    // because the kernel fills in both for this kind of socket.
    std::array<unsigned char, sizeof(icmphdr) + 32> request{};
    auto* header = reinterpret_cast<icmphdr*>(request.data());
    header->type = ICMP_ECHO;
    header->un.echo.sequence = htons(1);
    std::fill(request.begin() + sizeof(icmphdr), request.end(), 'A');
    const auto sentAt = std::chrono::steady_clock::now();
    int32_t result = -1;
    if (::sendto(fd, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&target),
                 sizeof(target)) < 0) {
        InternetTrace(std::string("PingComputer: the echo could not be sent: ") + std::strerror(errno));
    } else {
        pollfd wait{fd, POLLIN, 0};
        if (::poll(&wait, 1, 2000) <= 0) {
            result = -255;
        } else {
            std::array<unsigned char, 163> reply{};
            const ssize_t got = ::recv(fd, reply.data(), reply.size(), 0);
            // This kind of socket delivers the ICMP message without its IP header, so the first
            // byte is the type.
            if (got >= static_cast<ssize_t>(sizeof(icmphdr)) && reply[0] == ICMP_ECHOREPLY) {
                // Whole milliseconds: a reply in under one gives 0, which is a success.
                result = static_cast<int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  std::chrono::steady_clock::now() - sentAt)
                                                  .count());
            }
        }
    }
    ::close(fd);
    return result;
}

// Also serves the codes of DownloadFile, whose success therefore reads "Upload Successful".
// Unknown codes give an empty string.
std::string cWinINET::GetUploadResultDescription(int32_t eResult) {
    switch (eResult) {
    case UploadSuccessful:
        return "Upload Successful";
    case NoInternetConnection:
        return "No Internet Connection";
    case UnableToConnect:
        return "Unable to connect to server";
    case UnableToWriteDestination:
        return "Unable to write destination file";
    case UnableToReadSource:
        return "Unable to read source file";
    case UserCancelled:
        return "The user cancelled the operation";
    default:
        return "";
    }
}
