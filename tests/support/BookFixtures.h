// Small real books written at test time: EPUB 2 and 3, FB2, HTML, DOCX, ODT
// and PDF, each with chapters (one nested), a chapter in traditional script,
// a footnote, a picture and a table; and hostile ones (a zip bomb, a manifest
// that points outside the archive, a DRM stand-in, a PDF without text, a
// truncated file). ZIP containers are written with libarchive, PDFs with
// QPdfWriter (which needs a QGuiApplication).
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace BookFixtures {

using Members = QList<QPair<QString, QByteArray>>;

// Writes a ZIP file with these parts in this order, all deflated (libarchive
// sets the method once per file; the importer does not insist on a stored
// mimetype, as many real books do not either).
void writeZip(const QString& path, const Members& members);

// The parts of the EPUB book below; tests replace or add parts to make hostile ones.
Members epub3Members();
Members epub2Members();
// A picture's bytes (a tiny PNG) for the books that carry one.
QByteArray png();

// Each writes its book into `folder` and returns its path.
QString epub3(const QString& folder);
QString epub2(const QString& folder);
QString fb2(const QString& folder);
QString html(const QString& folder);
QString docx(const QString& folder);
QString odt(const QString& folder);
// Three pages with a running header and page numbers, a word hyphenated at a
// line's end, and paragraphs told apart by indents.
QString pdf(const QString& folder);
// Three pages of Latin text with an outline (Chapter One, Chapter Two in
// the middle of page two, 第一节 nested under it on page three), added by
// Ghostscript's pdfmark (QPdfWriter writes no outline). Empty when gs is
// not installed.
QString outlinedPdf(const QString& folder);
// One page with only a picture: what a scan looks like.
QString scannedPdf(const QString& folder);
// `count` chapters of `paragraphs` paragraphs each, in one EPUB (for the benchmark and for size tests).
QString largeEpub(const QString& path, int count, int paragraphs);

}  // namespace BookFixtures
