/*
 * Shows local files and http or https pages in a text browser, and hands an edited page back for
 * saving. Navigate calls BeforeNavigate, drops any request still running and either shows a local
 * file at once or waits for a network reply; both ways end in Complete, which calls
 * NavigateComplete. m_loading marks text set by the code, so that only other changes reach
 * DocumentChanged. m_webPage and m_base describe the page shown and decide which links and
 * resources it may use.
 */
#include "auxiliary/uWebBrowser.h"

#include "auxiliary/HtmlPageText.h"
#include "auxiliary/QuickWebBrowser.h"
#include "platform/MessageService.h"
#include "platform/TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTextDocument>

uWebBrowser::uWebBrowser(QWidget* parent) : QTextBrowser(parent), m_network(new QNetworkAccessManager(this)) {
    // Links are followed here, so that every page goes through the same checks.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) { FollowLink(link); });
    connect(this, &QTextEdit::textChanged, this, [this] {
        if (!m_loading && DocumentChanged) {
            DocumentChanged();
        }
    });
}

// Ends a running request while this object is still whole, as abort reports back to it.
uWebBrowser::~uWebBrowser() {
    AbortPending();
}

void uWebBrowser::AbortPending() {
    // The reply reports itself finished from inside abort(): it is no longer the pending one
    // by then, so it shows nothing.
    QNetworkReply* pending = m_pending;
    m_pending = nullptr;
    if (pending != nullptr) {
        pending->abort();
    }
}

void uWebBrowser::FollowLink(const QUrl& link) {
    // A relative link is taken from the page's own address: "next.htm" on the page /docs/index.htm
    // leads to /docs/next.htm.
    const QUrl target = m_base.resolved(link);
    const std::string address =
        TextCodec::FromQString(target.isLocalFile() ? target.toLocalFile() : target.toString());
    // A web page may only lead to other web pages.
    if (m_webPage && target.isLocalFile()) {
        // Leaves before Navigate, so the page shown stays as it is and no hook is called.
        return;
    }
    Navigate(address, "", QuickWebBrowser::FormHeader);
}

// A local file is complete when this returns; a web page completes later, from the reply. A
// navigation that is overtaken by another never calls NavigateComplete.
void uWebBrowser::Navigate(const std::string& address, const std::string& postData,
                           const std::string& headers) {
    if (BeforeNavigate) {
        BeforeNavigate();
    }
    PageReady = false;
    AbortPending();
    if (QuickWebBrowser::IsLocalAddress(address)) {
        ShowLocalFile(TextCodec::ToQString(QuickWebBrowser::LocalPath(address)), address);
        return;
    }
    const QUrl url(TextCodec::ToQString(address));
    // Other schemes get a message instead of a request, but still complete, so a caller waiting
    // for the end is not left hanging.
    if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https")) {
        m_loading = true;
        setPlainText(QStringLiteral("This address cannot be shown: ") + TextCodec::ToQString(address));
        m_loading = false;
        Complete(address);
        return;
    }
    QNetworkRequest request(url);
    // The header text is "Name: value" lines; each goes with the request.
    for (const QString& line :
         TextCodec::ToQString(headers).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const int colon = line.indexOf(':');
        // Splits at the first colon, so later colons stay in the value. A line without a colon or
        // without a name before it is skipped.
        if (colon > 0) {
            request.setRawHeader(line.left(colon).trimmed().toLatin1(),
                                 line.mid(colon + 1).trimmed().toLatin1());
        }
    }
    const QByteArray body(postData.data(), static_cast<qsizetype>(postData.size()));
    // An empty body sends a GET, anything else a POST.
    m_pending = body.isEmpty() ? m_network->get(request) : m_network->post(request, body);
    QNetworkReply* reply = m_pending;
    connect(reply, &QNetworkReply::finished, this, [this, reply, address] {
        // A reply that was aborted is no longer the pending one and shows nothing, but it is still
        // deleted below.
        if (reply == m_pending) {
            m_pending = nullptr;
            ShowWebReply(reply, address);
        }
        reply->deleteLater();
    });
}

void uWebBrowser::ShowLocalFile(const QString& path, const std::string& address) {
    QFile file(path);
    QByteArray content;
    if (file.open(QIODevice::ReadOnly)) {
        // Reads at most 16 MiB.
        content = file.read(16 * 1024 * 1024);
    }
    m_loading = true;
    // This and m_base are set before the text, because loadResource consults them while the page
    // is laid out.
    m_webPage = false;
    m_base = QUrl::fromLocalFile(path);
    // Emptied for every local file; only the HTML branch fills it again.
    m_pageBytes.clear();
    document()->setBaseUrl(m_base);
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (!file.isOpen()) {
        setPlainText(QStringLiteral("This file cannot be read: ") + path);
    } else if (suffix == "htm" || suffix == "html") {
        // Kept as read, so that a save writes back the same encoding and what lies outside
        // the body (head, title, charset, style) untouched.
        m_pageBytes = content;
        m_pageEncoding = HtmlPageText::DeclaredEncoding(content);
        setHtml(HtmlPageText::Decode(content, m_pageEncoding));
    } else {
        setPlainText(
            TextCodec::ToQString(std::string(content.constData(), static_cast<std::size_t>(content.size()))));
    }
    m_loading = false;
    Complete(address);
}

// A failed fetch shows its error text and completes like any page. m_webPage is set before
// setHtml, so that loadResource already refuses the page's pictures and style sheets.
void uWebBrowser::ShowWebReply(QNetworkReply* reply, const std::string& address) {
    m_loading = true;
    m_webPage = true;
    // The address the reply came from, which can differ from the one requested after a redirect;
    // links are resolved against it.
    m_base = reply->url();
    document()->setBaseUrl(QUrl());
    if (reply->error() != QNetworkReply::NoError) {
        setPlainText(QStringLiteral("The page could not be fetched: ") + reply->errorString());
    } else {
        // Taken as UTF-8 and limited to 16 MiB.
        setHtml(QString::fromUtf8(reply->read(16 * 1024 * 1024)));
    }
    m_loading = false;
    Complete(address);
}

// Puts a text in place of a page, with the same two hooks around it as a navigation.
void uWebBrowser::ShowNothing(const std::string& address, const std::string& text) {
    if (BeforeNavigate) {
        BeforeNavigate();
    }
    m_loading = true;
    m_webPage = false;
    m_base = QUrl::fromLocalFile(TextCodec::ToQString(QuickWebBrowser::LocalPath(address)));
    setPlainText(TextCodec::ToQString(text));
    m_loading = false;
    Complete(address);
}

void uWebBrowser::Complete(const std::string& address) {
    // Set before the hook, so that its handler already finds the page ready.
    PageReady = true;
    if (NavigateComplete) {
        NavigateComplete(address);
    }
}

QVariant uWebBrowser::loadResource(int type, const QUrl& name) {
    // A web page never reads the local disk, and nothing is fetched behind the user's back.
    if (m_webPage || !m_base.resolved(name).isLocalFile()) {
        // An empty answer leaves the picture or style sheet out. A local page gets only what
        // resolves to a local file.
        return {};
    }
    return QTextBrowser::loadResource(type, name);
}

std::string uWebBrowser::DocumentText() const {
    return TextCodec::FromQString(toPlainText());
}

// toHtml gives a whole document; only what lies inside its body element is wanted. The dot has to
// match line breaks too, as the body runs over many lines. With no match the whole text is
// returned.
QString uWebBrowser::BodyInnerHtml() const {
    const QString html = toHtml();
    static const QRegularExpression body(QStringLiteral("<body[^>]*>(.*)</body>"),
                                         QRegularExpression::DotMatchesEverythingOption |
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = body.match(html);
    return match.hasMatch() ? match.captured(1) : html;
}

std::string uWebBrowser::BodyHtml() const {
    return TextCodec::FromQString(BodyInnerHtml());
}

// Combines the edited body with the bytes and encoding that ShowLocalFile kept.
std::string uWebBrowser::PageToSave() const {
    const QByteArray page = HtmlPageText::WithBody(m_pageBytes, m_pageEncoding, BodyInnerHtml());
    return std::string(page.constData(), static_cast<std::size_t>(page.size()));
}

// Editing drops the link flags, so a click places the cursor instead of leaving the page.
// Switching off makes links work again.
void uWebBrowser::SetEditMode(bool on) {
    setReadOnly(!on);
    setTextInteractionFlags(on ? Qt::TextEditorInteraction : Qt::TextBrowserInteraction);
}

// False means no printer, a cancelled dialog or a printer error. Without the prompt the default
// printer is used.
bool uWebBrowser::PrintDocument(bool prompt) {
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        MessageService::Show("There is no printer to print this page on.", MessageService::Buttons::OK,
                             MessageService::Icon::Exclamation);
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    if (prompt) {
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() != QDialog::Accepted) {
            return false;
        }
    }
    document()->print(&printer);
    return printer.printerState() != QPrinter::Error;
}

// Returns to an empty, read-only view without calling any navigation hook. The request is dropped
// first, so a late reply cannot fill the view again, and m_loading keeps the clearing from
// counting as an edit.
void uWebBrowser::Reset() {
    AbortPending();
    m_loading = true;
    clear();
    m_loading = false;
    m_webPage = false;
    m_base = QUrl();
    m_pageBytes.clear();
    PageReady = false;
    SetEditMode(false);
}
