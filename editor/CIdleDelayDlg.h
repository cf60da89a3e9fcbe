// CIdleDelayDlg: asked by Activate Screensaver — how long the computer must be idle before the screensaver starts.
#pragma once

#include "CEditorDialog.h"

class QSpinBox;

class CIdleDelayDlg : public CEditorDialog {
    Q_OBJECT
public:
    static constexpr int kMaxMinutes = 24 * 60;

    explicit CIdleDelayDlg(QWidget* parent = nullptr);

    // Exchange member: set before the dialog runs, read after OK.
    int m_nMinutes = 10;

    QSpinBox* MinutesBox() const { return m_pMinutes; }

protected:
    void showEvent(QShowEvent* event) override;
    bool SaveData() override;

private:
    QSpinBox* m_pMinutes;
};
