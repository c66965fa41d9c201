#pragma once

#include "FennickSet.h"

// The principal (capacity) choice of the tickets: Client 11, House 12, RT 13, 0 none.
class TPrincipalSelect : public Fennick::TColorCombobox {
    Q_OBJECT
public:
    explicit TPrincipalSelect(QWidget* owner = nullptr);

    virtual int Value() const;
    virtual void SetValue(int code);
    virtual void ApplyWorkMode();
    virtual void SetLabelMode(int mode);
    virtual void SetWorkType(int type);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    QString prompt() const;
    int m_labelMode = 0;
    int m_workType = 0;
};

// The hedge flag of China futures: Speculation 1, Arbitrage 2, Hedge 3, 0 none.
class TPrincipalSelectCFFE : public TPrincipalSelect {
    Q_OBJECT
public:
    explicit TPrincipalSelectCFFE(QWidget* owner = nullptr);
    int Value() const override;
    void SetValue(int code) override;
    void ApplyWorkMode() override;
    void SetLabelMode(int mode) override;
};
