#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// The notepad's content as plain data, so the file format lives outside the
// window layer: paragraphs made of runs of equally formatted text. A soft line
// break inside a paragraph is QChar::LineSeparator, a tab is '\t'.

struct RichColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    bool operator==(const RichColor&) const = default;
};

struct RichFormat {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QString fontFamily;             // empty: the editor's default font
    int halfPoints = 0;             // font size in half points; 0: the default size
    std::optional<RichColor> color; // none: the default text colour

    bool operator==(const RichFormat&) const = default;
};

struct RichRun {
    QString text;
    RichFormat format;

    bool operator==(const RichRun&) const = default;
};

struct RichParagraph {
    QList<RichRun> runs;

    QString text() const;
    // Appends text, joining it to the last run when the format is the same.
    void append(const QString& text, const RichFormat& format);
    bool operator==(const RichParagraph&) const = default;
};

struct RichDocument {
    QList<RichParagraph> paragraphs;

    // The whole text, paragraphs joined by '\n'.
    QString plainText() const;
    bool operator==(const RichDocument&) const = default;
};

// Unformatted text, one paragraph per line (CR LF, LF or CR).
RichDocument plainTextDocument(const QString& text);
