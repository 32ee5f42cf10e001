// Loopback servers for the transfer tests, started and stopped by the tests: an FTP server
// (pyftpdlib, with TLS required or plain) and an HTTP server (python3, with TLS or plain),
// each on a free port of 127.0.0.1, and a self-signed certificate made with openssl.
#pragma once

#include <QProcess>

#include <memory>
#include <string>

namespace TransferServers {

// Debian's own python3, where python3-pyftpdlib installs.
constexpr const char* kPython = "/usr/bin/python3";

// Makes a self-signed certificate for 127.0.0.1 and localhost in the folder: cert.pem and
// key.pem. False, with the reason, when openssl failed.
bool MakeCertificate(const std::string& folder, const std::string& name, std::string& error);
// "" when python3 with pyftpdlib and OpenSSL can run the FTP server, else the reason.
std::string FtpServerMissing();

class Server {
public:
    ~Server();
    // Starts the script with the arguments and reads the port it prints. False with the
    // reason when it did not start.
    bool Start(const std::string& script, const QStringList& arguments, std::string& error);
    int Port() const { return m_port; }

private:
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
};

// The FTP server serving root to user "station", password "secret"; tls: TLS required on the
// control and data connections with the certificate of the folder.
bool StartFtp(Server& server, const std::string& root, const std::string& certificateFolder, bool tls,
              std::string& error);
// The HTTP server of root; "/broken" promises more bytes than it sends and hangs up.
bool StartHttp(Server& server, const std::string& root, const std::string& certificateFolder, bool tls,
               std::string& error);

} // namespace TransferServers
