// Renders a Markdown page (the desktop's user page) to the HTML page that the program's
// Documentation command opens: mv_readme_html PAGE.md OUT.html
#include <QFile>
#include <QGuiApplication>
#include <QTextDocument>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: mv_readme_html README.md OUT.html\n");
    return 2;
  }
  // Fonts need a GUI application; no display is needed for that.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QFile in(QString::fromLocal8Bit(argv[1]));
  if (!in.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "mv_readme_html: cannot read %s\n", argv[1]);
    return 1;
  }
  QTextDocument page;
  page.setMarkdown(QString::fromUtf8(in.readAll()));
  page.setMetaInformation(QTextDocument::DocumentTitle, "Morvane");
  QFile out(QString::fromLocal8Bit(argv[2]));
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(page.toHtml().toUtf8()) < 0) {
    std::fprintf(stderr, "mv_readme_html: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
