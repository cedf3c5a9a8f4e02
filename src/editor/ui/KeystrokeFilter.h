#pragma once

#include <QObject>
#include <QString>

// Discards typed characters before a one-line box takes them: Enter always, plus
// the given characters. A discarded Enter is announced for boxes where it acts
// as a button.
class KeystrokeFilter : public QObject {
    Q_OBJECT
public:
    explicit KeystrokeFilter(QString rejected, QObject* parent = nullptr);

signals:
    void enterPressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_rejected;
};
