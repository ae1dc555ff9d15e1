// The main window as it looks: captions, size, panels, labels, fonts and buttons, and its help.
#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include "app/app_test_support.h"
#include "app/help.h"
#include "desktop/layout.h"

namespace tha::test {
namespace {

// With no parameters the form stands on its own. Its own title, size and flags are checked here,
// its controls against the layout table.
TEST(MainWindow, IsLaidOutAsDrawn) {
  FormFixture fixture;
  auto form = fixture.MakeForm({});
  EXPECT_EQ(form->windowTitle(), "Exportar e importar datos entre Horadex y Aulexa");
  EXPECT_EQ(form->size(), QSize(632, 266));
  EXPECT_EQ(form->minimumSize(), form->maximumSize()) << "the window must not resize";
  const Qt::WindowFlags flags = form->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(form->font().family(), "MS Sans Serif");
  EXPECT_EQ(form->font().pointSize(), 8);
  ExpectLaidOutAs(form.get(), desktop::MainFormLayout());
}

// The layout check reads the colours the panels hold; this one reads a painted pixel. grab()
// renders the form without showing it.
TEST(MainWindow, PanelsCarryTheirGradients) {
  FormFixture fixture;
  auto form = fixture.MakeForm({});
  // The painted band shows its colours top to bottom.
  const QImage image = form->grab().toImage();
  const QColor top = image.pixelColor(600, 168);
  // The margin of 2 absorbs the gradient's blending and rounding: red may be 192 to 196 around
  // 0xC2, which is 194.
  EXPECT_NEAR(top.red(), 0xC2, 2);
  EXPECT_NEAR(top.green(), 0xCD, 2);
  EXPECT_NEAR(top.blue(), 0xFE, 2);
}

// font() keeps the name asked for, while QFontInfo tells which font was matched. The result needs
// the substitutions made at the start of the test program and the Liberation fonts installed.
TEST(MainWindow, WindowsFontsResolveToTheirMetricTwins) {
  FormFixture fixture;
  auto form = fixture.MakeForm({});
  EXPECT_EQ(QFontInfo(form->font()).family(), "Liberation Sans");
  EXPECT_EQ(QFontInfo(form->findChild<QLabel*>("Label3")->font()).family(), "Liberation Sans");
}

TEST(MainWindow, OpensCentredOnItsOwn) {
  FormFixture fixture;
  auto form = fixture.MakeForm({});
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  const QPoint centre = form->screen()->availableGeometry().center();
  // One pixel in total over both axes is allowed, because an even width or height has no exact
  // middle pixel.
  EXPECT_LE((form->geometry().center() - centre).manhattanLength(), 1);
  form->close();
}

TEST(MainWindow, HelpOpensTheContentsAndF1TheWindowsTopic) {
  FormFixture fixture;
  auto form = fixture.MakeForm({});
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));

  // The key is sent to a button, so help must also open when a child control receives F1.
  QTest::keyClick(form->findChild<QPushButton*>("BExportar"), Qt::Key_F1);
  auto* help = form->findChild<app::HelpWindow*>();
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isVisible());
  EXPECT_TRUE(help->Browser()->source().path().endsWith("/help/ventana_principal.html"));
  EXPECT_TRUE(help->Browser()->toPlainText().contains("F1 Ayuda"));

  form->findChild<QPushButton*>("Button1")->click();
  EXPECT_EQ(form->findChildren<app::HelpWindow*>().size(), 1) << "one help window is reused";
  EXPECT_TRUE(help->Browser()->source().path().endsWith("/help/index.html"));
  EXPECT_EQ(app::HelpFile(), "AULEXA.chm");

  // Every link of the manual leads to a page that exists.
  for (const char* page : {"index.html", "ventana_principal.html"}) {
    help->ShowPage(QString::fromLatin1(page));
    const QString html = help->Browser()->toHtml();
    // The prefix href=" has 6 characters, so the target starts at at + 6. With at = 10 and the
    // closing quote at 26, mid takes 10 characters from 16, as in index.html. Targets must be file
    // names relative to the help folder.
    for (qsizetype at = html.indexOf("href=\""); at >= 0; at = html.indexOf("href=\"", at + 1)) {
      const QString target = html.mid(at + 6, html.indexOf('"', at + 6) - at - 6);
      EXPECT_TRUE(std::filesystem::exists(fixture.program.path() / "help" / target.toStdString()))
          << target.toStdString();
    }
  }
  form->close();
}

}  // namespace
}  // namespace tha::test
