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
#include "app/widgets.h"

namespace tha::test {
namespace {

struct Control {
  const char* name;
  const char* parent;
  QRect geometry;
  const char* text;
};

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

  const Control controls[] = {
      {"Draw3D2", "MForm", {1, 0, 315, 169}, nullptr},
      {"Label3", "Draw3D2", {24, 24, 265, 57}, "Transformar datos desde Aulexa hacia Horadex "},
      {"BExportar", "Draw3D2", {96, 120, 89, 25}, "Aceptar"},
      {"Draw3D3", "MForm", {316, 0, 317, 169}, nullptr},
      {"Label4", "Draw3D3", {8, 24, 305, 57}, "Transformar datos desde Horadex hacia Aulexa"},
      {"BImportar", "Draw3D3", {96, 120, 89, 25}, "Aceptar"},
      {"Draw3D1", "MForm", {0, 168, 633, 97}, nullptr},
      {"Button1", "Draw3D1", {48, 40, 75, 25}, "F1 Ayuda"},
      {"BClose", "Draw3D1", {256, 32, 89, 25}, "&Salir"},
      {"Label1", "Draw3D1", {8, 72, 230, 13}, "TransHoradexAulexa para HX11 V-1.0"},
  };
  for (const Control& c : controls) {
    auto* widget = form->findChild<QWidget*>(c.name);
    ASSERT_NE(widget, nullptr) << c.name;
    EXPECT_EQ(widget->parentWidget()->objectName(), c.parent) << c.name;
    EXPECT_EQ(widget->geometry(), c.geometry) << c.name;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      EXPECT_EQ(label->text(), c.text) << c.name;
    }
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
      EXPECT_EQ(button->text(), c.text) << c.name;
    }
  }
  for (const char* ok : {"BExportar", "BImportar"}) {
    EXPECT_FALSE(form->findChild<QPushButton*>(ok)->icon().isNull()) << ok << " has no check mark";
  }

  for (const char* heading : {"Label3", "Label4"}) {
    const QLabel* label = form->findChild<QLabel*>(heading);
    EXPECT_EQ(label->font().family(), "Arial");
    EXPECT_EQ(label->font().pointSize(), 12);
    EXPECT_TRUE(label->font().bold());
    EXPECT_TRUE(label->wordWrap());
  }
  const QLabel* version = form->findChild<QLabel*>("Label1");
  EXPECT_TRUE(version->font().bold());
  EXPECT_EQ(version->palette().color(QPalette::WindowText), QColor(Qt::red));
}

TEST(MainWindow, PanelsCarryTheirGradients) {
  FormFixture fixture;
  auto form = fixture.MakeForm({});
  for (const char* half : {"Draw3D2", "Draw3D3"}) {
    const auto* panel = form->findChild<app::GradientPanel*>(half);
    EXPECT_EQ(panel->Top(), QColor(0xF9, 0xD3, 0x7D));
    EXPECT_EQ(panel->Middle(), QColor(Qt::white));
    EXPECT_EQ(panel->Bottom(), QColor(0xFF, 0xEE, 0xDD));
  }
  const auto* band = form->findChild<app::GradientPanel*>("Draw3D1");
  EXPECT_EQ(band->Top(), QColor(0xC2, 0xCD, 0xFE));
  EXPECT_EQ(band->Middle(), QColor(0xCF, 0xF2, 0xFE));
  EXPECT_EQ(band->Bottom(), QColor(0xCC, 0xD8, 0xE6));
  // The painted band shows its colours top to bottom.
  const QImage image = form->grab().toImage();
  const QColor top = image.pixelColor(600, 168);
  EXPECT_NEAR(top.red(), 0xC2, 2);
  EXPECT_NEAR(top.green(), 0xCD, 2);
  EXPECT_NEAR(top.blue(), 0xFE, 2);
}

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
  EXPECT_LE((form->geometry().center() - centre).manhattanLength(), 1);
  form->close();
}

TEST(MainWindow, HelpOpensTheContentsAndF1TheWindowsTopic) {
  FormFixture fixture;
  auto form = fixture.MakeForm({});
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));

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
