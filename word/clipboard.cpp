/*
 * Hands back the picture the session's last cut left; it throws ConsequentFailure when there is no
 * session or its engine has stopped.
 */
#include "word/clipboard.h"

#include "common/failure.h"
#include "word/word.h"
#include "word/word_session.h"

namespace folivane {

PagePicture GetClipboardPicture(const word::Application &app, int /*format*/)
{
    const auto &session = app.session();
    if (!session || session->engineGone())
        throw ConsequentFailure(QStringLiteral("The document engine has stopped; this page has no picture."));
    // Throws when no document is open.
    session->requireDocument();
    return session->picture();
}

} // namespace folivane
