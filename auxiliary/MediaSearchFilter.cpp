// The browser's search and column order.
#include "auxiliary/MediaSearchFilter.h"

#include "auxiliary/MediaTableModel.h"
#include "platform/TextCodec.h"
#include "playout/MediaLibrary.h"

#include <QRegularExpression>

namespace {

// Cuts at every run of characters that are not word characters and drops empty pieces: "rock-n,
// roll" gives "rock", "n" and "roll".
QStringList Words(const QString& text) {
    static const QRegularExpression separators(QStringLiteral("[^\\w]+"));
    return text.split(separators, Qt::SkipEmptyParts);
}

} // namespace

MediaSearchFilter::MediaSearchFilter(QObject* parent) : QSortFilterProxyModel(parent) {
    setSortRole(MediaTableModel::SortRole);
}

void MediaSearchFilter::SetSearchText(const QString& text) {
    const QString trimmed = text.trimmed();
    // Compared after trimming, so a blank typed at the end does not filter the whole table again.
    if (trimmed == m_text) {
        return;
    }
    m_text = trimmed;
    invalidateFilter();
}

// The cart number is tried first with the whole text, then the title word by word. "10" shows cart
// 1005 by its number; "lo st" shows "Stairs of Love", as the order of the words does not matter.
bool MediaSearchFilter::Matches(const QString& text, const QString& reference, const QString& title) {
    const QString wanted = text.trimmed();
    if (wanted.isEmpty() || reference.startsWith(wanted, Qt::CaseInsensitive)) {
        return true;
    }
    const QStringList searched = Words(wanted);
    // A text of punctuation alone, such as "--", holds no words. Without this the loop below would
    // find nothing missing and show every cart.
    if (searched.isEmpty()) {
        return false;
    }
    const QStringList titleWords = Words(title);
    for (const QString& word : searched) {
        bool found = false;
        for (const QString& titleWord : titleWords) {
            if (titleWord.startsWith(word, Qt::CaseInsensitive)) {
                found = true;
                break;
            }
        }
        // One searched word without a match is enough to hide the cart.
        if (!found) {
            return false;
        }
    }
    return true;
}

bool MediaSearchFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    if (m_text.isEmpty()) {
        return true;
    }
    // Asked through the base class, whose data() defaults to the display role, so the search sees
    // the texts the table shows.
    const QAbstractItemModel* model = sourceModel();
    const QString reference =
        model->data(model->index(sourceRow, MediaTableModel::CartColumn, sourceParent)).toString();
    const QString title =
        model->data(model->index(sourceRow, MediaTableModel::TitleColumn, sourceParent)).toString();
    return Matches(m_text, reference, title);
}

// The column of the left index decides the comparison; both indexes belong to the column being
// sorted.
bool MediaSearchFilter::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const QVariant a = left.data(MediaTableModel::SortRole);
    const QVariant b = right.data(MediaTableModel::SortRole);
    if (left.column() == MediaTableModel::CartColumn) {
        return MediaLibrary::CompareReferences(TextCodec::FromQString(a.toString()),
                                               TextCodec::FromQString(b.toString())) < 0;
    }
    // Times arrive as numbers under the sort role. Compared as text, 10 seconds would come before
    // 9.
    if (a.typeId() == QMetaType::Float || a.typeId() == QMetaType::Double) {
        return a.toDouble() < b.toDouble();
    }
    return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive) < 0;
}
