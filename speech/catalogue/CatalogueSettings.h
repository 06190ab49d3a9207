// The catalogue's two settings: a URL from which a newer catalogue may be
// fetched, and a mirror base URL for the model files (many users reach the
// publisher's host slowly or not at all). Kept in their own small INI file in
// the config folder, $XDG_CONFIG_HOME/vexlora/voice-catalogue.conf, which
// both the program and vexlora-say read. VEXLORA_VOICE_MIRROR and
// VEXLORA_VOICE_CATALOGUE (a catalogue file used instead of any other) take
// precedence, so a test or a packager can point both at their own server.
#pragma once

#include <QString>

namespace Vexlora::Catalogue {

struct CatalogueSettings {
  QString updateUrl;   // empty: only the shipped catalogue
  QString mirrorBase;  // empty: the sources the catalogue names
  QString catalogueFile;  // from the environment only

  static QString defaultFile();
  // Never throws: a missing or unreadable file gives empty settings.
  static CatalogueSettings load(const QString& file = defaultFile());
  // Throws std::runtime_error with a message for the user.
  void save(const QString& file = defaultFile()) const;
  // A message when a URL is no http(s) URL, empty when both are fine.
  QString problem() const;
};

}  // namespace Vexlora::Catalogue
