#pragma once

#include <QWidget>

class QLabel;

// "title": shown while the program starts, with the load's progress at its foot.
class SplashWindow : public QWidget {
    Q_OBJECT
public:
    explicit SplashWindow(QWidget* parent = nullptr);

    void setProgress(const QString& text);
    QString progress() const;

private:
    QLabel* m_progress;
};
