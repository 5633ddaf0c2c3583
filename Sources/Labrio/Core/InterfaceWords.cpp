#include "InterfaceWords.h"

#include <QSet>
#include <QStringList>

namespace {

// One row per language. Each row holds the menu-bar words of common GTK, Qt and LibreOffice
// programs and of terminals and browsers, then toolbar, button and form words. A dark menu bar is
// often read one word to a line, so every menu word is here, though a few (table, data, sheet,
// slide) also name content: such a word never enters a name, the rest of its line still can.
const char *const table[] = {
    // English
    "file edit view window help go history bookmarks tools format cancel ok done save close back next search "
    "share settings menu reply forward delete archive more new open untitled home today yesterday am pm login "
    "sign in up log out insert styles terminal tabs tab document documents preferences profiles navigate "
    "selection sessions options find replace undo redo cut copy paste print quit exit apply yes no reset "
    "refresh reload zoom bold italic underline properties browse select clear add remove rename send "
    "download upload submit continue skip finish previous "
    "toolbar sidebar statusbar fullscreen minimize maximize restore "
    // the font and style boxes of office toolbars
    "liberation serif sans mono dejavu unicode carlito caladea pt default paragraph style table form sheet "
    "data slide show",
    // German
    "datei bearbeiten ansicht einfügen vorlagen extras fenster hilfe suchen dokument gehe lesezeichen "
    "einstellungen verlauf chronik reiter neu öffnen speichern schließen abbrechen übernehmen ja nein "
    "rückgängig wiederholen ausschneiden kopieren drucken ersetzen beenden zurück weiter löschen "
    "umbenennen senden hinzufügen entfernen anmelden abmelden registrieren startseite menü optionen "
    "eigenschaften werkzeuge sitzung unbenannt heute gestern sitzungen navigation überschrift absatzvorlage "
    "standard formatvorlagen tabelle formular daten folie bildschirmpräsentation",
    // French
    "fichier édition affichage insertion outils fenêtre aide rechercher recherche document aller "
    "signets marque-pages historique préférences paramètres configuration onglets onglet nouveau "
    "nouvel ouvrir enregistrer fermer annuler appliquer oui non rétablir couper copier coller imprimer "
    "remplacer quitter retour suivant précédent supprimer renommer envoyer ajouter connexion "
    "déconnexion connecter inscription accueil menu options propriétés aujourdhui hier "
    "terminal sessions affichage titre style paragraphe défaut tableau formulaire feuille données diapo diaporama",
    // Spanish
    "archivo editar ver insertar formato estilos herramientas ventana ayuda buscar documento ir "
    "marcadores historial preferencias configuración pestañas pestaña nuevo abrir guardar cerrar "
    "cancelar aplicar aceptar sí deshacer rehacer cortar copiar pegar imprimir reemplazar salir atrás "
    "siguiente anterior eliminar borrar renombrar enviar añadir iniciar sesión cerrar inicio menú "
    "opciones propiedades hoy ayer tabla formulario hoja datos diapositiva presentación",
    // Italian
    "modifica visualizza inserisci formato stili strumenti finestra aiuto cerca documento vai "
    "segnalibri cronologia preferenze impostazioni schede scheda nuovo apri salva chiudi annulla "
    "applica sì ripeti taglia copia incolla stampa sostituisci esci indietro avanti successivo "
    "precedente elimina rinomina invia aggiungi accedi esci accesso menu opzioni proprietà "
    "oggi ieri tabella formulario foglio dati diapositiva presentazione",
};

const QSet<QString> &words()
{
    static const QSet<QString> set = [] {
        QSet<QString> out;
        for (const char *row : table) {
            for (const QString &word : QString::fromUtf8(row).split(u' ', Qt::SkipEmptyParts)) {
                out.insert(word);
                out.insert(InterfaceWords::folded(word));
            }
        }
        return out;
    }();
    return set;
}
}

QString InterfaceWords::folded(const QString &word)
{
    QString out;
    const QString decomposed = word.toLower().normalized(QString::NormalizationForm_D);
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    }
    return out.normalized(QString::NormalizationForm_C);
}

bool InterfaceWords::contains(const QString &lowerCaseWord)
{
    return words().contains(lowerCaseWord) || words().contains(folded(lowerCaseWord));
}
