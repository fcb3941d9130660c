#pragma once

// The word processor as LibreOffice in an engine worker of a pool.

#include "engine_client/word_engine.h"
#include "engine_client/worker_pool.h"

#include <string>

namespace folivane::word {

class WorkerEngine : public WordEngine {
public:
    // A worker of the pool (one that loaded a document ahead, a warm one, or a new one).
    explicit WorkerEngine(std::shared_ptr<WorkerPool> pool);
    ~WorkerEngine() override;

    std::vector<std::string> open(const QString &path) override;
    std::string readWarning() const override { return m_readWarning; }
    int pageCount() override;
    void wantPages(const std::string &pages) override;
    QImage printPage(int page, int dpi) override;
    PagePicture drawPage(int page, int dpi) override;
    QSizeF pagePoints(int page) override;
    std::vector<ParagraphIndents> paragraphs() override;
    void setIndent(int paragraph, IndentSide side, double points) override;
    int pageFit() override;
    void setPageFit(int value) override;
    QString pageText(int first, int last) override;
    void close() override;
    void release() override;
    bool gone() const override;
    qint64 pid() const override;

    // One request, its reply's body returned; also for the test requests.
    std::string call(const engine::Writer &message);

private:
    std::shared_ptr<WorkerPool> m_pool;
    std::shared_ptr<detail::Worker> m_worker;
    std::string m_readWarning; // of the document last opened
    bool m_counted = false;    // among the documents open in this process
};

// The requests that open a document and lay it out, sent ahead to a second worker.
std::vector<std::string> LoadAheadRequests(const QString &path);

} // namespace folivane::word
