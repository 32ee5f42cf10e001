// The browser's search: which carts a typed text shows, and the order of each column.
#pragma once

#include <QSortFilterProxyModel>
#include <QStringList>

// A cart shows when its number starts with the text, or when every word of the text starts
// a word of its title (letter case aside); an empty text shows every cart. Operators type a
// cart number they half remember or a word of the title as they see it in the schedule.
class MediaSearchFilter : public QSortFilterProxyModel {
public:
    explicit MediaSearchFilter(QObject* parent = nullptr);

    void SetSearchText(const QString& text);
    const QString& SearchText() const { return m_text; }

    // The rule on its own: does a cart of that number and title show for the text?
    static bool Matches(const QString& text, const QString& reference, const QString& title);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    // Cart numbers sort as the library compares them (as numbers when both are numbers),
    // times by their seconds, texts without regard to letter case.
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    QString m_text;
};
