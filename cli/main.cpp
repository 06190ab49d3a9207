// vexlora-say: reads a text aloud, or renders it into a WAV file.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <cstdio>
#include <exception>

#include <QFile>
#include <QFileInfo>

#include "CatalogueCommand.h"
#include "InterruptCleanup.h"
#include "SayCommand.h"

namespace {

// The command line's own words (options, their help, argument errors).
QString tr(const char* text) { return QCoreApplication::translate("vexlora-say", text); }

// std::exit flushes the C streams but does not unwind the stack, so main's locals are not
// destroyed. Callers pass 2 for a wrong command line and 1 for work that failed.
void die(const QString& message, int code) {
  std::fprintf(stderr, "vexlora-say: %s\n", message.toUtf8().constData());
  std::exit(code);
}

// The whole value must be a decimal integer that fits an int: “3x” or an empty value ends the
// program with code 2. Ranges are left to the caller, as with --jobs.
int intValue(const QCommandLineParser& parser, const QString& name, int fallback) {
  if (!parser.isSet(name)) return fallback;
  bool ok = false;
  const int value = parser.value(name).toInt(&ok);
  if (!ok) die(tr("--%1 需要一个整数，而不是“%2”").arg(name, parser.value(name)), 2);
  return value;
}

}  // namespace

// Parses the command line and hands it to one of two workers: CatalogueCommand for the catalogue
// options, otherwise SayCommand. Argument errors are found before either starts its work, wherever
// they can be told from the command line alone.
int main(int argc, char* argv[]) {
  // Interrupted while writing a WAV file: its temporary file goes too.
  Vexlora::InterruptCleanup::installSignalHandlers();
  // Must exist before the arguments are read and before any event loop runs; both commands wait in
  // loops of their own.
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("vexlora-say"));
  // Every failure reaches the user as one line of our own; the warnings Qt's
  // libraries print on the way (the sound server going away...) would only
  // repeat it in other words. QT_LOGGING_RULES brings them back.
  QLoggingCategory::setFilterRules(QStringLiteral("*.warning=false"));

  QCommandLineParser parser;
  parser.setApplicationDescription(tr("朗读文本，或把文本转换为声音文件（WAV、MP3、Ogg Vorbis、Opus、FLAC）。"));
  parser.addHelpOption();
  parser.addOptions({
      {QStringLiteral("list-voices"), tr("列出已安装的语音（序号<TAB>名称）。")},
      {QStringLiteral("voice"), tr("语音序号（默认 0）。"), QStringLiteral("N")},
      {QStringLiteral("rate"), tr("语速 -10..10（默认 0）。"), QStringLiteral("R")},
      {QStringLiteral("volume"), tr("音量 0..100（默认 100）。"), QStringLiteral("V")},
      {QStringLiteral("format"), tr("采样格式代码：采样率、位数、声道（默认 22）。"), QStringLiteral("CODE")},
      {QStringLiteral("output"),
       tr("写入这个声音文件，而不是朗读；类型看扩展名（.wav .mp3 .ogg .opus .flac，见 --list-formats），"
                      "没有扩展名时是 WAV；- 或 /dev/stdout 以 WAV 写到标准输出。"),
       QStringLiteral("FILE")},
      {QStringLiteral("chapters"),
       tr("按章节导出：每章一个声音文件（“001 第一章 风起.mp3”…）和一个 .m3u8 播放列表，写进这个文件夹（没有时建立）；"
                      "不覆盖已有的文件。"),
       QStringLiteral("DIR")},
      {QStringLiteral("type"), tr("--chapters 的声音文件类型：wav、mp3、ogg、opus 或 flac（默认 mp3）。"),
       QStringLiteral("EXT")},
      {QStringLiteral("subtitles"),
       tr("在每个声音文件旁边写同名的字幕文件，时间取自声音里每句第一个词的位置：lrc、srt 或 both。"),
       QStringLiteral("lrc|srt|both")},
      {QStringLiteral("jobs"),
       tr("写声音文件时同时合成的进程数 1..16（默认为处理器核数，至多 4）；写出的文件与一个进程时完全相同。"),
       QStringLiteral("N")},
      {QStringLiteral("list-formats"), tr("列出可写的声音文件类型（扩展名<TAB>说明）。")},
      {QStringLiteral("pinyin"), tr("不朗读，只输出“普通话”语音的读法（带声调数字的拼音）。")},
      {QStringLiteral("dictionary"), tr("使用这个读音词典文件（每行“词<TAB>拼音”），而不是用户配置目录里的那个。"),
       QStringLiteral("FILE")},
      {QStringLiteral("catalogue"), tr("列出可以下载的自然语音（名字<TAB>中文名<TAB>语言<TAB>下载大小<TAB>状态）。")},
      {QStringLiteral("download"), tr("下载并安装语音目录里的这个语音（名字见 --catalogue），进度写到标准错误。"),
       QStringLiteral("NAME")},
      {QStringLiteral("remove"), tr("删除已安装的这个语音（名字见 --catalogue）。"), QStringLiteral("NAME")},
      {QStringLiteral("mirror"),
       tr("--download 先从这个镜像下载：地址替换发布地址的协议和主机部分，例如 https://mirror.example/gh。"),
       QStringLiteral("URL")},
  });
  parser.addPositionalArgument(QStringLiteral("TEXTFILE"), tr("文本文件或电子书（EPUB、FB2、HTML、DOCX、ODT、PDF，按阅读顺序读出，--chapters 用书自己的目录）；省略或 - 时读标准输入（UTF-8）。"),
                               QStringLiteral("[TEXTFILE|-]"));
  // parse() only reports errors, where process() would print them and exit by itself. This keeps
  // the program's own prefix and exit code, but --help then has to be answered here.
  if (!parser.parse(QCoreApplication::arguments())) die(parser.errorText(), 2);
  if (parser.isSet(QStringLiteral("help"))) parser.showHelp(0);
  if (parser.positionalArguments().size() > 1) die(tr("只能给出一个文本文件"), 2);

  // The catalogue's commands need no engine and no text.
  const QString download = parser.value(QStringLiteral("download"));
  const QString remove = parser.value(QStringLiteral("remove"));
  // isSet is asked rather than whether the value is empty, so that --download with an empty name
  // still comes here and gets an error instead of falling through to reading text.
  if (parser.isSet(QStringLiteral("catalogue")) || parser.isSet(QStringLiteral("download")) || parser.isSet(QStringLiteral("remove"))) {
    // Each flag counts as 0 or 1: --catalogue with --remove makes 2 and is refused.
    if (int(parser.isSet(QStringLiteral("catalogue"))) + int(parser.isSet(QStringLiteral("download"))) +
            int(parser.isSet(QStringLiteral("remove"))) > 1) {
      die(tr("--catalogue、--download 和 --remove 只能用一个"), 2);
    }
    try {
      // An empty mirror leaves the one from the settings in force. The die() in the last branch
      // exits directly, so the catch below does not see it and the code stays 2.
      Vexlora::CatalogueCommand command(parser.value(QStringLiteral("mirror")));
      if (parser.isSet(QStringLiteral("catalogue"))) command.list();
      else if (!download.isEmpty()) command.download(download);
      else if (!remove.isEmpty()) command.remove(remove);
      else die(tr("--download 和 --remove 需要一个语音名字"), 2);
    } catch (const std::exception& e) {
      // The messages were made with toStdString(), which gives UTF-8, so they are read back as
      // such.
      die(QString::fromUtf8(e.what()), 1);
    }
    return 0;
  }

  // The numeric fallbacks below overwrite the defaults in SayOptions, so a default changed in one
  // place must be changed in the other too.
  Vexlora::SayOptions options;
  options.listVoices = parser.isSet(QStringLiteral("list-voices"));
  options.listFormats = parser.isSet(QStringLiteral("list-formats"));
  options.pinyin = parser.isSet(QStringLiteral("pinyin"));
  options.voice = intValue(parser, QStringLiteral("voice"), 0);
  options.rate = intValue(parser, QStringLiteral("rate"), 0);
  options.volume = intValue(parser, QStringLiteral("volume"), 100);
  options.format = intValue(parser, QStringLiteral("format"), 22);
  options.output = parser.value(QStringLiteral("output"));
  // An empty output means the sound device to SayCommand, so an empty name would read the text
  // aloud instead of writing it.
  if (parser.isSet(QStringLiteral("output")) && options.output.isEmpty()) die(tr("--output 需要一个文件名"), 2);
  // The reading is printed, never spoken: a WAV file asked for with it would silently not appear.
  if (options.pinyin && parser.isSet(QStringLiteral("output"))) die(tr("--pinyin 不能与 --output 一起使用"), 2);
  options.chapters = parser.value(QStringLiteral("chapters"));
  if (parser.isSet(QStringLiteral("chapters")) && options.chapters.isEmpty()) die(tr("--chapters 需要一个文件夹"), 2);
  // SayCommand looks at chapters first and would leave the output file unwritten without a word.
  if (parser.isSet(QStringLiteral("chapters")) && parser.isSet(QStringLiteral("output")))
    die(tr("--chapters 不能与 --output 一起使用"), 2);
  if (parser.isSet(QStringLiteral("type"))) {
    if (!parser.isSet(QStringLiteral("chapters"))) die(tr("--type 只用于 --chapters；--output 的类型看扩展名"), 2);
    // The extension is not checked here; speakChapters refuses an unknown one before it makes the
    // folder. Without --type the default of SayOptions stays.
    options.chapterType = parser.value(QStringLiteral("type"));
  }
  if (parser.isSet(QStringLiteral("subtitles"))) {
    const auto format = Vexlora::SubtitleFiles::fromName(parser.value(QStringLiteral("subtitles")));
    // None is refused as well as an unknown name: asking for subtitles and getting none would be
    // no answer.
    if (!format || *format == Vexlora::SubtitleFiles::None)
      die(tr("--subtitles 应是 lrc、srt 或 both，而不是“%1”").arg(parser.value(QStringLiteral("subtitles"))), 2);
    // Whether --output names a regular file is not tested here; speakToFile refuses subtitles for
    // standard output and character devices.
    if (!parser.isSet(QStringLiteral("output")) && !parser.isSet(QStringLiteral("chapters")))
      die(tr("--subtitles 只能与 --output 或 --chapters 一起使用"), 2);
    options.subtitles = *format;
  }
  if (parser.isSet(QStringLiteral("jobs"))) {
    options.jobs = intValue(parser, QStringLiteral("jobs"), 0);
    // 0 means “the voice's default” inside SayOptions, so it can only be had by leaving the option
    // out; --jobs 0 ends here.
    if (options.jobs < 1 || options.jobs > 16) die(tr("--jobs 应在 1 到 16 之间，而不是 %1").arg(options.jobs), 2);
  }
  // A “-” is passed on as it is, and readText takes it, like an empty name, for standard input.
  if (!parser.positionalArguments().isEmpty()) options.textFile = parser.positionalArguments().first();
  if (parser.isSet(QStringLiteral("dictionary"))) {
    const QString path = parser.value(QStringLiteral("dictionary"));
    const QFileInfo file(path);
    // A folder or a device is refused too, not just a missing file. The path is then made
    // absolute, so it holds for a process with another working folder, and it has to be in the
    // environment before run() creates the voice.
    if (path.isEmpty() || !file.isFile() || !file.isReadable()) die(tr("无法读取读音词典“%1”").arg(path), 2);
    // The engine reads the dictionary itself and inherits the environment.
    qputenv("VEXLORA_DICTIONARY", QFile::encodeName(file.absoluteFilePath()));
  }
  // The problems go to standard error, so the reading that --pinyin prints on standard output is
  // not mixed with them.
  options.dictionaryProblems = options.pinyin || parser.isSet(QStringLiteral("dictionary"));

  try {
    // Returns only when the work is finished, since speaking and rendering are waited for inside;
    // any failure arrives as an exception.
    Vexlora::SayCommand(options).run();
  } catch (const std::exception& e) {
    die(QString::fromUtf8(e.what()), 1);
  }
  // The sound device closed by the voice is deleted from the event queue.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return 0;
}
