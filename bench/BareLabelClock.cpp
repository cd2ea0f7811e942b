// The yardstick of idle.sh: the least a Qt Widgets clock can be. A frameless window with one
// label that shows the time, set on a 250 ms timer, in the clock's default face and size.
// Not part of the product.
#include <QApplication>
#include <QLabel>
#include <QTime>
#include <QTimer>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QLabel label("wait...", nullptr, Qt::FramelessWindowHint);
  label.setWindowTitle("bare label clock");
  QFont font("Verdana");
  font.setPointSize(16);
  font.setBold(true);
  font.setItalic(true);
  label.setFont(font);
  label.move(40, 200);
  QTimer timer;
  timer.setInterval(250);
  QObject::connect(&timer, &QTimer::timeout, &label,
                   [&label] { label.setText(QTime::currentTime().toString("hh:mm:ss")); });
  timer.start();
  label.show();
  return app.exec();
}
