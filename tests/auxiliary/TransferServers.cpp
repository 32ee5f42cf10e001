/*
 * Runs small Python servers as child processes and makes the certificate they use for TLS.
 * StartFtp and StartHttp hand their script and three arguments to Server::Start, which launches
 * python3 and waits for the one line the script prints, its port. The scripts bind port 0, so the
 * system picks a free port and tests can run side by side. For TLS, MakeCertificate has to fill
 * the folder first, since the scripts load cert.pem and key.pem from it. The child lives until its
 * Server object is destroyed.
 */
#include "TransferServers.h"

#include "support/WaitLimit.h"

#include <QDir>
#include <QFile>

namespace TransferServers {

namespace {

// The port is printed after the socket is bound, so a client may connect as soon as it is known.
// The flush matters: Python buffers output to a pipe, and Start would wait in vain.
const char* const kFtpScript = R"(
import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer
root, folder, mode = sys.argv[1:4]
authorizer = DummyAuthorizer()
authorizer.add_user("station", "secret", root, perm="elradfmwMT")
if mode == "tls":
    class Handler(TLS_FTPHandler):
        pass
    Handler.certfile = folder + "/cert.pem"
    Handler.keyfile = folder + "/key.pem"
    Handler.tls_control_required = True
    Handler.tls_data_required = True
    # libcurl opens TLS on the data connection before it sends STOR; this pyftpdlib stops
    # reading a data connection that has no command yet and so drops the handshake.
    class Data(TLS_DTPHandler):
        def readable(self):
            return self._ssl_accepting or super().readable()
    Handler.dtp_handler = Data
else:
    class Handler(FTPHandler):
        pass
Handler.authorizer = authorizer
Handler.banner = "test server ready"
server = FTPServer(("127.0.0.1", 0), Handler)
print(server.socket.getsockname()[1], flush=True)
server.serve_forever()
)";

// "/broken" announces 100000 bytes, sends 5000 and closes, so a client sees a transfer cut short
// after a good status. With TLS the listening socket is wrapped before the port is printed.
const char* const kHttpScript = R"(
import functools, http.server, ssl, sys
root, folder, mode = sys.argv[1:4]
class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass
    def do_GET(self):
        if self.path == "/broken":
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            self.wfile.write(b"x" * 5000)
            self.wfile.flush()
            self.close_connection = True
            return
        super().do_GET()
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=root))
if mode == "tls":
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(folder + "/cert.pem", folder + "/key.pem")
    server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
)";

} // namespace

bool MakeCertificate(const std::string& folder, const std::string& name, std::string& error) {
    QDir().mkpath(QString::fromStdString(folder));
    QProcess openssl;
    openssl.setWorkingDirectory(QString::fromStdString(folder));
    // "-nodes" leaves the key unencrypted, so the servers load it without a passphrase. The name
    // goes only into the subject; the addresses a client checks are the fixed alternative names.
    // CA:TRUE lets the certificate be given as the authority file too.
    openssl.start(
        QStringLiteral("openssl"),
        {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2",
         "-keyout", "key.pem", "-out", "cert.pem", "-subj", QString::fromStdString("/CN=" + name), "-addext",
         "subjectAltName=IP:127.0.0.1,DNS:localhost", "-addext", "basicConstraints=critical,CA:TRUE"});
    if (!WaitLimit::Finished(openssl, 60000) || openssl.exitCode() != 0) {
        // Both texts are joined because an openssl that cannot be launched writes nothing itself,
        // and then only errorString has the reason.
        error = "openssl could not make a certificate: " + openssl.readAllStandardError().toStdString() +
                openssl.errorString().toStdString();
        return false;
    }
    return true;
}

std::string FtpServerMissing() {
    QProcess probe;
    // Only imports, no server. OpenSSL is named as well because pyftpdlib offers its TLS handlers
    // only when that module loads.
    probe.start(QString::fromLatin1(kPython), {"-c", "import pyftpdlib.handlers, OpenSSL"});
    if (!WaitLimit::Finished(probe, 60000) || probe.exitStatus() != QProcess::NormalExit ||
        probe.exitCode() != 0) {
        return std::string(kPython) +
               " cannot import pyftpdlib with TLS (install python3-pyftpdlib and python3-openssl): " +
               probe.readAllStandardError().toStdString() + probe.errorString().toStdString();
    }
    return "";
}

// A server that was never started has no process. Otherwise the wait after kill() lets the child
// end before its QProcess is destroyed.
Server::~Server() {
    if (m_process) {
        m_process->kill();
        WaitLimit::Finished(*m_process, 10000);
    }
}

bool Server::Start(const std::string& script, const QStringList& arguments, std::string& error) {
    m_process = std::make_unique<QProcess>();
    // Standard error stays apart, so a Python warning cannot be taken for the port line and is
    // still there for the error text.
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->start(QString::fromLatin1(kPython),
                     QStringList{"-c", QString::fromStdString(script)} + arguments);
    if (!WaitLimit::Started(*m_process, 30000)) {
        error = "the server did not start: " + m_process->errorString().toStdString();
        return false;
    }
    WaitLimit limit(30.0);
    // Waits in slices of 100 ms until a whole line is there; part of a line keeps the loop going.
    // It gives up only when a slice brought nothing and the child has ended or the limit has
    // passed.
    while (!m_process->canReadLine()) {
        if (!m_process->waitForReadyRead(100) && (m_process->state() != QProcess::Running || limit.Over())) {
            error = "the server printed no port: " + m_process->readAllStandardError().toStdString();
            return false;
        }
    }
    // "40123\n" gives 40123. Text that is no number gives 0, which counts as a failed start.
    m_port = m_process->readLine().trimmed().toInt();
    return m_port > 0;
}

bool StartFtp(Server& server, const std::string& root, const std::string& certificateFolder, bool tls,
              std::string& error) {
    // The order is that of sys.argv[1:4] in the script: root, folder, mode. With "plain" the
    // folder is passed but not read.
    return server.Start(
        kFtpScript,
        {QString::fromStdString(root), QString::fromStdString(certificateFolder), tls ? "tls" : "plain"},
        error);
}

bool StartHttp(Server& server, const std::string& root, const std::string& certificateFolder, bool tls,
               std::string& error) {
    return server.Start(
        kHttpScript,
        {QString::fromStdString(root), QString::fromStdString(certificateFolder), tls ? "tls" : "plain"},
        error);
}

} // namespace TransferServers
