// The browser's table of carts.
#include "auxiliary/MediaTableModel.h"

#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"
#include "platform/TextCodec.h"
#include "playout/MediaLibrary.h"

#include <QMimeData>

#include <algorithm>

namespace {

QString Time(double seconds) {
    return TextCodec::ToQString(DateTimeHelper::SecondsToText(seconds, 203));
}

} // namespace

// Sorting is more than display: Reload finds the place of a new cart by binary search and needs
// the rows in this same order.
void MediaTableModel::Load(const MediaLibrary* library) {
    beginResetModel();
    m_items.clear();
    if (library != nullptr) {
        std::vector<std::string> references = library->References();
        std::sort(references.begin(), references.end(), [](const std::string& a, const std::string& b) {
            return MediaLibrary::CompareReferences(a, b) < 0;
        });
        m_items.reserve(references.size());
        for (const std::string& reference : references) {
            // Carts the library gives no item for are left out, so m_items holds no null pointer.
            // RowOf and Reload use the entries without checking them.
            if (HDItemPtr item = library->GetItem(reference, 3, 0)) {
                m_items.push_back(std::move(item));
            }
        }
    }
    endResetModel();
}

// The row shown and the item found decide between them: both means replace, only a row means
// remove, only an item means insert, and neither changes nothing.
void MediaTableModel::Reload(const MediaLibrary& library, const std::string& reference) {
    const int32_t row = RowOf(reference);
    HDItemPtr item = library.Exists(reference) ? library.GetItem(reference, 3, 0) : nullptr;
    if (row >= 0 && item != nullptr) {
        m_items[static_cast<std::size_t>(row)] = std::move(item);
        // Covers the whole row, since a change to a cart may touch any of its columns.
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    } else if (row >= 0) {
        // The views must hear of the row before it leaves m_items and again afterwards; otherwise
        // their indexes and selection no longer fit the table.
        beginRemoveRows(QModelIndex(), row, row);
        m_items.erase(m_items.begin() + row);
        endRemoveRows();
    } else if (item != nullptr) {
        // Finds the first row that does not sort before the new cart. With carts 10, 20 and 30
        // shown, cart 25 goes in at row 2, ahead of 30.
        const auto at = std::lower_bound(
            m_items.begin(), m_items.end(), reference, [](const HDItemPtr& shown, const std::string& wanted) {
                return MediaLibrary::CompareReferences(shown->Reference(), wanted) < 0;
            });
        // Taken as a number first because beginInsertRows wants the row the cart will have, while
        // the vector is still unchanged.
        const auto newRow = static_cast<int>(at - m_items.begin());
        beginInsertRows(QModelIndex(), newRow, newRow);
        m_items.insert(at, std::move(item));
        endInsertRows();
    }
}

void MediaTableModel::Clear() {
    beginResetModel();
    m_items.clear();
    endResetModel();
}

// The range check also covers an invalid model index, whose row is -1, so data and mimeData can
// pass rows on unchecked.
HDItemPtr MediaTableModel::ItemAt(int32_t row) const {
    return row >= 0 && row < Count() ? m_items[static_cast<std::size_t>(row)] : nullptr;
}

// Looks for exactly the same text, row by row; a reference that merely compares as equal in order
// is not taken for the cart.
int32_t MediaTableModel::RowOf(const std::string& reference) const {
    for (std::size_t r = 0; r < m_items.size(); ++r) {
        if (m_items[r]->Reference() == reference) {
            return static_cast<int32_t>(r);
        }
    }
    return -1;
}

// A valid parent is a cell, and cells of a flat table have no rows beneath them.
int MediaTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Count();
}

int MediaTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant MediaTableModel::data(const QModelIndex& index, int role) const {
    const HDItemPtr item = ItemAt(index.row());
    if (item == nullptr) {
        return {};
    }
    const float intro = item->IntroEnd(0);
    const float extro = item->AudioLength(0);
    // The time columns give their plain numbers here, so that sorting does not depend on how a
    // time is written. The other columns go on as if their display text had been asked for.
    if (role == SortRole) {
        switch (index.column()) {
        case LengthColumn:
            return item->TotalLength(0);
        case IntroColumn:
            return intro;
        case ExtroColumn:
            return extro;
        default:
            break;
        }
        role = Qt::DisplayRole;
    }
    if (role == Qt::TextAlignmentRole) {
        // Relies on LengthColumn, IntroColumn and ExtroColumn standing next to each other in the
        // enum; a column put between them would be aligned to the right too.
        const bool time = index.column() >= LengthColumn && index.column() <= ExtroColumn;
        return QVariant::fromValue(Qt::AlignVCenter | (time ? Qt::AlignRight : Qt::AlignLeft));
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) {
        return {};
    }
    switch (index.column()) {
    case CartColumn:
        return TextCodec::ToQString(item->Reference());
    case TitleColumn:
        return TextCodec::ToQString(item->Title());
    case LengthColumn:
        return Time(item->TotalLength(0));
    case IntroColumn:
        // A cart without an intro shows an empty cell rather than a zero time, yet still sorts by
        // its number.
        return intro > 0 ? Time(intro) : QString();
    case ExtroColumn:
        // Hidden only when the cart has no length at all, as its extro would then mean nothing.
        return item->TotalLength(0) > 0 ? Time(extro) : QString();
    case FileColumn:
        return TextCodec::ToQString(FileHelper::FileNameOf(item->AudioFile()));
    default:
        return {};
    }
}

// Row headers and roles other than the display text are left to Qt, which numbers the rows from 1.
QVariant MediaTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    // The titles are picked by column number, so their order must follow the Column enum.
    static const char* const titles[ColumnCount] = {"Cart", "Title", "Length", "Intro", "Extro", "File"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(titles[section]) : QVariant();
}

Qt::ItemFlags MediaTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // The empty area of a view has an invalid index and offers nothing to drag.
    if (index.isValid()) {
        flags |= Qt::ItemIsDragEnabled;
    }
    return flags;
}

QStringList MediaTableModel::mimeTypes() const {
    return {QStringLiteral("text/plain")};
}

// The first index in the list decides, whichever of its cells it is. The caller takes over the
// returned object; null means that there is nothing to drag.
QMimeData* MediaTableModel::mimeData(const QModelIndexList& indexes) const {
    if (indexes.isEmpty()) {
        return nullptr;
    }
    const HDItemPtr item = ItemAt(indexes.first().row());
    if (item == nullptr) {
        return nullptr;
    }
    auto* data = new QMimeData;
    // Stored as plain text, the one type mimeTypes announces.
    data->setText(TextCodec::ToQString(item->ToText()));
    return data;
}
