#pragma once

// An in-process stand-in for the word processor, behind the engine interface: documents are
// described, not read, and no process is started. Each page is drawn in a colour of its own.

#include "common/failure.h"
#include "engine_client/pixel_box.h"
#include "engine_client/word_engine.h"

#include <QFileInfo>
#include <QMap>
#include <QSizeF>
#include <QStringList>

#include <vector>

namespace folivane::testing {

struct FakeDocument {
    QList<QSizeF> pages; // each page's size in inches
    std::vector<word::ParagraphIndents> paragraphs;
    QString openFailure; // not empty: opening the document fails with this text
};

// The colour page n is drawn in.
inline QRgb FakePageColour(int page) { return qRgb(200, 40 * page % 256, 90); }

class FakeEngines : public word::EngineSource {
public:
    std::unique_ptr<word::WordEngine> startEngine() override;
    void expectDocument(const QString &path) override { expected << path; }
    void dropExpected(const QString &path) override { dropped << path; }

    QMap<QString, FakeDocument> documents; // by absolute path
    QStringList opened;
    QStringList wanted; // the page ranges the run told the engines, in order
    QStringList expected;
    QStringList dropped;
    QList<int> drawnAt; // the resolution of every page drawn
    int started = 0;
    int released = 0;
};

class FakeWordEngine : public word::WordEngine {
public:
    explicit FakeWordEngine(FakeEngines &source) : m_source(source) {}

    std::vector<std::string> open(const QString &path) override
    {
        const QString absolute = QFileInfo(path).absoluteFilePath();
        const auto found = m_source.documents.constFind(absolute);
        if (found == m_source.documents.constEnd())
            throw Failure(QStringLiteral("%1 is not a document the stand-in knows.").arg(absolute));
        if (!found->openFailure.isEmpty())
            throw Failure(found->openFailure);
        m_source.opened << absolute;
        m_document = *found;
        m_open = true;
        return {};
    }
    int pageCount() override { return static_cast<int>(document().pages.size()); }
    void wantPages(const std::string &pages) override { m_source.wanted << QString::fromStdString(pages); }
    QImage printPage(int page, int dpi) override
    {
        const QSizeF inches = document().pages.value(page - 1);
        if (inches.isEmpty())
            throw Failure(QStringLiteral("There is no page %1.").arg(page));
        m_source.drawnAt << dpi;
        QImage image(qRound(inches.width() * dpi), qRound(inches.height() * dpi), QImage::Format_RGB888);
        image.fill(FakePageColour(page));
        SetResolution(image, dpi);
        return image;
    }
    std::vector<word::ParagraphIndents> paragraphs() override { return document().paragraphs; }
    void setIndent(int paragraph, word::IndentSide side, double points) override
    {
        auto &indents = document().paragraphs.at(static_cast<std::size_t>(paragraph));
        (side == word::IndentSide::Left ? indents.left : indents.right) = points;
    }
    int pageFit() override { return m_pageFit; }
    void setPageFit(int value) override { m_pageFit = value; }
    QString pageText(int first, int last) override { return QStringLiteral("pages %1 to %2\r").arg(first).arg(last); }
    void close() override { m_open = false; }
    void release() override
    {
        if (!m_released)
            ++m_source.released;
        m_released = true;
    }
    bool gone() const override { return m_released; }

private:
    FakeDocument &document()
    {
        if (!m_open)
            throw Failure(QStringLiteral("No document is open."));
        return m_document;
    }

    FakeEngines &m_source;
    FakeDocument m_document;
    bool m_open = false;
    bool m_released = false;
    int m_pageFit = 0;
};

inline std::unique_ptr<word::WordEngine> FakeEngines::startEngine()
{
    ++started;
    return std::make_unique<FakeWordEngine>(*this);
}

} // namespace folivane::testing
