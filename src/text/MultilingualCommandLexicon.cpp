#include "text/MultilingualCommandLexicon.h"

namespace ploxen::MultilingualCommandLexicon {

namespace {

QStringList lexiconList(std::initializer_list<const char*> phrases)
{
    QStringList out;
    for (const char* phrase : phrases)
        out << QString::fromUtf8(phrase);
    return out;
}

}  // namespace

const QStringList& researchPhrases()
{
    static const QStringList phrases = lexiconList(
        {"research", "look up", "latest news", "find papers", "research this", "write research article", "write a research article",
         "run research", "do research", "recherche", "rechercher", "cherche sur le web", "dernieres nouvelles", "dernieres infos",
         "fais des recherches", "fais une recherche", "cherche et resume", "cherche et résume", "investiga", "investigar",
         "busca en la web", "busca en internet", "ultimas noticias", "haz una investigacion", "haz investigación", "investiga esto",
         "busca y resume"});
    return phrases;
}

const QStringList& fileSearchPhrases()
{
    static const QStringList phrases = lexiconList(
        {"on my mac", "on this mac", "on my computer", "on this computer", "on my desktop", "on this desktop", "on the desktop",
         "search on my desktop", "search my desktop", "find in my desktop", "find files on my desktop", "finde dateien auf dem desktop",
         "suche auf meinem desktop", "suche in meinem desktop", "in documents", "in downloads", "find file", "find files", "find a file",
         "search for file", "search for files", "search files", "search my files", "open file", "open folder", "locate file", "where is",
         "file called", "folder called", "find in files", "find in file", "my documents", "mein rechner", "mein mac", "mein desktop",
         "auf meinem rechner", "in meinen dokumenten", "in meinen downloads", "suche datei", "suche nach datei", "suche nach dokumenten",
         "suche im desktop", "durchsuche den desktop", "durchsuche mein desktop", "datei suchen", "dateien suchen", "finde mir",
         "find mich", "wo liegt", "dateipfad", "wo ist die datei", "sur mon mac", "sur mon bureau", "dans mes documents",
         "dans mes telechargements", "cherche un fichier", "cherche des fichiers", "trouve un fichier", "trouve des fichiers",
         "ouvre le dossier", "ouvre le fichier", "ou est le fichier", "en mi mac", "en mi escritorio", "en mis documentos",
         "en mis descargas", "busca un archivo", "busca archivos", "encuentra un archivo", "encuentra archivos", "abre la carpeta",
         "abre el archivo", "donde esta el archivo"});
    return phrases;
}

const QStringList& fetchPhrases()
{
    static const QStringList phrases = lexiconList(
        {"search the web", "search web", "browse this page", "open this website", "open website", "open site", "open link",
         "look up on the web", "find in web", "search in web", "fetch this page", "web search", "live search", "research this",
         "look up", "search the latest", "webseite", "website", "internet", "browse", "webseite offnen", "webseite öffnen",
         "seite öffnen", "cherche sur le web", "cherche en ligne", "ouvre ce site", "ouvre cette page", "parcourir cette page",
         "recherche web", "sur internet", "busca en la web", "busca en internet", "abre este sitio", "abre esta pagina",
         "abre este enlace", "busqueda web", "buscar en la web", "buscar en internet"});
    return phrases;
}

bool containsAny(const QString& text, const QStringList& phrases)
{
    if (text.isEmpty())
        return false;
    for (const QString& phrase : phrases) {
        if (text.contains(phrase))
            return true;
    }
    return false;
}

}  // namespace ploxen::MultilingualCommandLexicon
