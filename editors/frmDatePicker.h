// "Select Date": the modal date picker with its optional hour and minute panel. SelectDate is
// the one call; Start, the widgets and Answer are open so that tests drive the form without
// showing it modally.
#pragma once

#include "editors/DatePickerRules.h"
#include "platform/SDate.h"

#include <QDialog>
#include <QFont>

#include <cstdint>

class QCalendarWidget;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class uPanel;

class frmDatePicker : public QDialog {
public:
    explicit frmDatePicker(QWidget* parent = nullptr);

    // Loads a picker, shows it modally from StartDate and returns the choice: the day with the
    // hours (and minutes) the fields ask for, or day 0 and 0 seconds when cancelled.
    static SDate SelectDate(const SDate& StartDate, int32_t DisplayFields, QWidget* parent = nullptr);

    // Lays the form out for the fields and fills it from the start (now when its day is 0 or less).
    void Start(const SDate& StartDate, int32_t DisplayFields);
    // The answer once the form is hidden.
    SDate Answer() const;

    bool bCancelled = false;

    QCalendarWidget* dtMonth = nullptr;
    QWidget* picTime = nullptr;
    QLabel* lblDay = nullptr;
    QLineEdit* txtDate = nullptr;
    QLineEdit* txtHours = nullptr;
    QLineEdit* txtMinutes = nullptr;
    uPanel* cmdHourUp = nullptr;
    uPanel* cmdHourDown = nullptr;
    uPanel* cmdMinuteUp = nullptr;
    uPanel* cmdMinuteDown = nullptr;
    QScrollBar* scrollHours = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    uPanel* pnlOuter = nullptr;
    uPanel* pnlInner = nullptr;

    // Places and sizes in twips, for the layout's tests.
    int32_t TwipsWidth(const QWidget* widget) const;
    int32_t TwipsLeft(const QWidget* widget) const;

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Place(QWidget* widget, int32_t left, int32_t top, int32_t width, int32_t height);
    void ApplyColours();
    void cmdOK_Click();
    void dtMonth_DateClick();
    void dtMonth_DateDblClick();
    void txtDate_Change();
    void txtDate_LostFocus();
    void txtHours_Change();
    void scrollHours_Change();
    void ShowDate(int32_t day);
    // True for a date field that OK may answer: one day the month view offers, or nothing
    // (the month view's day).
    bool DateFieldAnswerable(const TypedDate::Reading& reading) const;
    // The day's name beside the field, or what is wrong with the text there (its reason as
    // the tooltip), and OK enabled only for an answerable field.
    void ShowReading(const TypedDate::Reading& reading);

    int32_t m_displayFields = DatePickerRules::FieldDate;
    // The day's name in the big font; what is wrong with the text in the small one, to fit.
    QFont m_dayFont;
    QFont m_markFont;
    // The month view's grid of days, which Enter in it leads to OK.
    QWidget* m_monthDays = nullptr;
    // The three guards that stop the date field, the hour field and the hour bar from updating
    // one another in a loop; a guard that is set makes its control's change handler do nothing.
    bool m_dateGuard = false;
    bool m_hoursGuard = false;
    bool m_barGuard = false;
    // Set while the date field steers the month view, so the month view's own change does not
    // rewrite the text being typed.
    bool m_monthFromText = false;
};
