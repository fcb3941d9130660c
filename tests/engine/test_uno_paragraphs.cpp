// The indent walk's paragraph list against UNO objects of our own: a walk that fails midway
// leaves nothing partial behind for the steps after it.
#include "engine/uno_paragraphs.h"

#include <com/sun/star/beans/XPropertySetInfo.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/text/XText.hpp>
#include <cppuhelper/implbase1.hxx>
#include <cppuhelper/implbase3.hxx>

#include <QTest>

#include <memory>
#include <stdexcept>

namespace css = com::sun::star;
using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using folivane::engine::ParagraphList;

namespace {

// The single service that every FakeParagraph reports, through both supportsService and
// getSupportedServiceNames.
const rtl::OUString kService("com.sun.star.text.Paragraph");

// A paragraph with a left indent (1/100 mm); nothing else of it is read here.
class FakeParagraph : public cppu::WeakImplHelper3<css::beans::XPropertySet, css::text::XTextRange, css::lang::XServiceInfo> {
public:
    explicit FakeParagraph(sal_Int32 left) : m_left(left) {}

    // There is no property-set info; properties are reached only by name through getPropertyValue
    // and setPropertyValue.
    Reference<css::beans::XPropertySetInfo> SAL_CALL getPropertySetInfo() override { return {}; }
    void SAL_CALL setPropertyValue(const rtl::OUString &name, const Any &value) override
    {
        // Only ParaLeftMargin is stored, and any other name is dropped; if the Any holds no value
        // that converts to sal_Int32, >>= fails and m_left keeps its old value.
        if (name == "ParaLeftMargin")
            value >>= m_left;
    }
    // Every other name, a right margin included, reads as sal_Int32 0, so the tests only ever see
    // left indents go negative.
    Any SAL_CALL getPropertyValue(const rtl::OUString &name) override { return Any(name == "ParaLeftMargin" ? m_left : sal_Int32(0)); }
    void SAL_CALL addPropertyChangeListener(const rtl::OUString &, const Reference<css::beans::XPropertyChangeListener> &) override {}
    void SAL_CALL removePropertyChangeListener(const rtl::OUString &, const Reference<css::beans::XPropertyChangeListener> &) override {}
    void SAL_CALL addVetoableChangeListener(const rtl::OUString &, const Reference<css::beans::XVetoableChangeListener> &) override {}
    void SAL_CALL removeVetoableChangeListener(const rtl::OUString &, const Reference<css::beans::XVetoableChangeListener> &) override {}

    Reference<css::text::XText> SAL_CALL getText() override { return {}; }
    // The paragraph stands as its own start range and its own end range.
    Reference<css::text::XTextRange> SAL_CALL getStart() override { return this; }
    Reference<css::text::XTextRange> SAL_CALL getEnd() override { return this; }
    rtl::OUString SAL_CALL getString() override { return {}; }
    void SAL_CALL setString(const rtl::OUString &) override {}

    rtl::OUString SAL_CALL getImplementationName() override { return "FakeParagraph"; }
    sal_Bool SAL_CALL supportsService(const rtl::OUString &name) override { return name == kService; }
    Sequence<rtl::OUString> SAL_CALL getSupportedServiceNames() override { return Sequence<rtl::OUString>(&kService, 1); }

private:
    sal_Int32 m_left;
};

// Hands out the paragraphs in order, but throws in place of element m_failAt; -1 never matches,
// because m_next starts at 0 and only grows.
class FakeEnumeration : public cppu::WeakImplHelper1<css::container::XEnumeration> {
public:
    FakeEnumeration(std::vector<Reference<css::beans::XPropertySet>> items, int failAt) : m_items(std::move(items)), m_failAt(failAt) {}
    sal_Bool SAL_CALL hasMoreElements() override { return m_next < m_items.size(); }
    Any SAL_CALL nextElement() override
    {
        // The check comes before m_next advances, so a walk that throws never gets past the
        // failing index; the tests expect ParagraphList to report this UNO exception as
        // std::runtime_error.
        if (static_cast<int>(m_next) == m_failAt)
            throw css::uno::RuntimeException("the text changed while it was walked");
        // at() checks the bounds, and m_next advances only once an element has actually been
        // handed out.
        return Any(m_items.at(m_next++));
    }

private:
    std::vector<Reference<css::beans::XPropertySet>> m_items;
    std::size_t m_next = 0;
    int m_failAt;
};

// A text of paragraphs whose first walk fails at element failAt (-1: never).
class FakeText : public cppu::WeakImplHelper1<css::container::XEnumerationAccess> {
public:
    // Paragraph i gets a left indent of -100*(i+1); with 5 paragraphs that is -100 down to -500,
    // all negative, so any paragraph set to 0 stands out.
    FakeText(int paragraphs, int failAt) : m_failAt(failAt)
    {
        for (int i = 0; i < paragraphs; ++i)
            m_items.push_back(new FakeParagraph(-100 * (i + 1)));
    }
    Reference<css::container::XEnumeration> SAL_CALL createEnumeration() override
    {
        // The failure point is used by the first enumeration only and then reset to -1, so every
        // later walk is complete; all walks share the same paragraph objects.
        const int failAt = m_failAt;
        m_failAt = -1;
        return new FakeEnumeration(m_items, failAt);
    }
    css::uno::Type SAL_CALL getElementType() override { return cppu::UnoType<css::text::XTextRange>::get(); }
    sal_Bool SAL_CALL hasElements() override { return !m_items.empty(); }

private:
    std::vector<Reference<css::beans::XPropertySet>> m_items;
    int m_failAt;
};

} // namespace

class TestUnoParagraphs : public QObject {
    Q_OBJECT

private slots:
    // Whatever step meets the failed walk first, it fails, and the next step walks the whole text.
    void failedWalkKeepsNothing_data()
    {
        QTest::addColumn<QString>("first");
        QTest::newRow("indents") << QStringLiteral("indents");
        QTest::newRow("set indent") << QStringLiteral("set");
    }
    void failedWalkKeepsNothing()
    {
        QFETCH(QString, first);
        ParagraphList list;
        // Five paragraphs whose first walk throws at element 2, after two paragraphs have been
        // read.
        ParagraphList::Text text(new FakeText(5, 2));
        bool threw = false;
        try {
            if (first == QLatin1String("indents"))
                list.indents(text);
            else
                list.setIndent(text, 0, false, 0);
        } catch (const std::runtime_error &) {
            threw = true;
        }
        QVERIFY2(threw, "a walk that failed midway was taken as the document's paragraphs");
        // changed() staying false shows that nothing from the two paragraphs read before the
        // failure was kept.
        QVERIFY(!list.changed());

        std::vector<std::pair<double, double>> indents;
        try {
            // Index 4 lies beyond the failure at 2, so this call succeeds only if the list walks
            // the text afresh rather than reusing a partial list.
            list.setIndent(text, 4, false, 0); // the last paragraph is there
            indents = list.indents(text);
        } catch (const std::runtime_error &e) {
            QFAIL(e.what());
        }
        QCOMPARE(int(indents.size()), 5);
        QCOMPARE(indents[4].first, 0.0);
        // Paragraph 3 keeps its original -400 and still reads negative, so only the targeted
        // paragraph was changed.
        QVERIFY(indents[3].first < 0);
    }

    // The changes are made again, paragraph by paragraph, in another copy of the document.
    void changesAreMadeAgainInACopy()
    {
        ParagraphList list;
        ParagraphList::Text text(new FakeText(3, -1));
        // Setting paragraph 1 to 0 is recorded as a change, which changed() then reports.
        list.setIndent(text, 1, false, 0);
        QVERIFY(list.changed());
        // A separate text with the same three paragraphs stands in as the copy; the recorded
        // change is made again there by paragraph position.
        ParagraphList::Text copy(new FakeText(3, -1));
        list.applyChanges(copy);
        ParagraphList other;
        // A fresh ParagraphList reads the copy, so nothing cached in list can affect the check.
        const auto indents = other.indents(copy);
        QCOMPARE(indents[1].first, 0.0);
        QVERIFY(indents[0].first < 0 && indents[2].first < 0);
        // A copy with only one paragraph has no paragraph 1, so applying the change throws.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, list.applyChanges(ParagraphList::Text(new FakeText(1, -1))));
    }
};

QTEST_APPLESS_MAIN(TestUnoParagraphs)
#include "test_uno_paragraphs.moc"
