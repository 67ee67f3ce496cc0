// The tool's dialogs and string tables in its nine languages. The English
// texts are the tool's originals; the others are written for this tool, in the
// code page of their language.
#include "VqVidTst/Src/VidTestResources.h"

#include <map>

namespace {

// One row of a language's string table: a text and the number it is asked for by.
// VidTestFindString compares ids row by row, so the ids may have gaps (7 is followed by 11, 15 by
// 17, 25 by 29) and a row's position means nothing: id 11 sits at index 5. If two rows of one
// table had the same id, the first would be found and the second never reached.
struct Str {
  // Shared by the nine tables and their callers, who name a text by this number whatever the
  // language. The scripted answers of a headless run are keyed by it as well (14, 19 and 30), so
  // renumbering a row means changing all of those together.
  i32 id;
  // Bytes in the code page of the table's language, not Unicode, ended by a zero. Several texts
  // are formats: ids 11 and 13 hold one %s, and 14, 17, 29 and 33 hold two. A caller that fills
  // them knows the id but not which language's text came back, so the number of %s under an id
  // must be the same in each table; one more would make a printf-style call read an argument that
  // was not passed.
  const char* text;
};

// The English table, in plain ASCII, so its bytes read the same under the code pages of the other
// languages; that matters because an English text may stand in where another language has none.
// Texts refer to one another: id 5 tells the user to wait for the message 'Video Test Completed',
// which is id 12, and id 39 names the 'Skip Test' button, whose label is in kLabels. Change one
// and the other has to follow, here and in the translations.
const Str kStrings1033[] = {
    {3, "Video Test detected an old,  incorrect, or unsupported version of DirectX on this computer."},
    {4, "Video Test detected an older version of DirectX on this computer."},
    {5, "Vharune II Setup will now check your video system for compatibility with Vharune II.  This test takes about 30 seconds.  During the test, the screen will go black a few times.\n\nIf after 30 seconds you don't see on your screen the message 'Video Test Completed', please reboot your computer, and run the test again from the options menu.\n\nIf you run any remote control software, such as Timbuktu or pcAnyWhere, you must disable it before running this test.\n"},
    {6, "Vharune II Setup - Video Test"},
    {7, "Video Test did not detect any useable video modes."},
    {11, "This computer can run Vharune II.\n\nWe recommend using the %s video mode.\n\n"},
    {12, "Video Test Completed"},
    {13, "THIS COMPUTER CANNOT RUN Vharune II !\n\n%s\nPlease update your system software as follows:\n\n"},
    {14, "Your computer appears to have the wrong version of Microsoft DirectX installed.  You should end this test and update your system software as follows:\n\n%s\n%s\n\nWould you like to continue this test anyway?\n"},
    {15, "Old DirectX Version Detected!"},
    {17, "Please select a mode from the Available Video Modes box on the left.  If your preferred video mode is missing, then you must update your video card drivers as follows:\n\n%s\n%s"},
    {18, "Low color warning!"},
    {19, "Warning: your display appears to be running in less than 256 color mode.  You must run in at least 256 color mode for this test to function correctly.  You should cancel this test, change to a higher color mode, reboot, and then rerun this test.  Would you like to continue with testing anyway?"},
    {20, "VideoTest - Running"},
    {21, "Please wait while Video Test is running.\n"},
    {22, "Video Test is now examining your hardware.\n"},
    {23, "Video Test is now testing DirectDraw.\n"},
    {24, "Video Test is now testing Direct3D.\n"},
    {25, "Video Test is now testing 3dfx Glide.\n"},
    {29, "%s\n%s"},
    {30, "The Video Test is already running.  If it previously crashed, you may need to reboot before running it again."},
    {31, "Video Test Already Running."},
    {32, "A previous attempt to run the Video Test crashed."},
    {33, "A previous attempt to run the Video Test crashed due to the mode(s) shown below.  Please make sure you have followed these instructions:\n%s\n%s\nIf you have, you can check the box next to the mode(s) which failed to test them again, or you can continue to run video test without testing the mode(s) if you prefer."},
    {34, "On Windows 95, 98 or 2000:\n1) Install DirectX 6.1a or newer (DirectX 7a is included with this CD)\n2) Install current video drivers matching the version of DirectX you have installed.\n"},
    {35, "Windows NT4:\n1) Install the latest service pack.\n2) Install current video drivers.\n"},
    {36, "In all situations, reboot your computer after installing new system software.  After you have completed these steps, run the Video Test (in the Options section) again.\n "},
    {37, "Available Video Modes"},
    {38, "No Video Modes Found!"},
    {39, "\nClick 'Skip Test' to skip the Video Test, and go directly to the Available Video Modes selection."},
};
// The German table. A hex escape in C++ takes in as many hex digits as follow it, so the literal
// is closed after each escape and opened again. In id 23 the escape \xfc is followed by the letter
// f; without the break it would be read as \xfcf, a value too large for a char. The compiler reads
// the escapes first and joins the neighbouring literals afterwards, so the break adds no byte to
// the text. Keep it when editing, even before a letter that is not a hex digit.
const Str kStrings1031[] = {
    {3, "Der Videotest hat eine alte, falsche oder nicht unterst\xfc""tzte DirectX-Version gefunden."},
    {4, "Der Videotest hat eine \xe4""ltere DirectX-Version gefunden."},
    {5, "Vharune II pr\xfc""ft jetzt, ob Ihr Grafiksystem das Spiel darstellen kann.  Der Test dauert etwa 30 Sekunden; der Bildschirm wird dabei einige Male schwarz.\n\nErscheint nach 30 Sekunden nicht die Meldung 'Videotest beendet', starten Sie den Rechner neu und wiederholen Sie den Test im Optionsmen\xfc"".\n\nSchalten Sie Fernwartungsprogramme vor dem Test ab.\n"},
    {6, "Vharune II - Videotest"},
    {7, "Der Videotest hat keinen nutzbaren Grafikmodus gefunden."},
    {11, "Dieser Rechner kann Vharune II ausf\xfc""hren.\n\nEmpfohlener Grafikmodus: %s.\n\n"},
    {12, "Videotest beendet"},
    {13, "DIESER RECHNER KANN Vharune II NICHT AUSF\xdc""HREN!\n\n%s\nBitte aktualisieren Sie Ihre Systemsoftware:\n\n"},
    {14, "Auf diesem Rechner scheint eine falsche DirectX-Version installiert zu sein.  Beenden Sie den Test und aktualisieren Sie Ihre Systemsoftware:\n\n%s\n%s\n\nTrotzdem fortfahren?\n"},
    {15, "Alte DirectX-Version gefunden!"},
    {17, "W\xe4""hlen Sie links einen Grafikmodus.  Fehlt Ihr gew\xfc""nschter Modus, aktualisieren Sie Ihre Grafiktreiber:\n\n%s\n%s"},
    {18, "Zu wenige Farben!"},
    {19, "Ihre Anzeige l\xe4""uft mit weniger als 256 Farben.  Der Test braucht mindestens 256 Farben.  Brechen Sie ab, stellen Sie mehr Farben ein und starten Sie den Test erneut.  Trotzdem fortfahren?"},
    {20, "Videotest l\xe4""uft"},
    {21, "Bitte warten, der Videotest l\xe4""uft.\n"},
    {22, "Die Hardware wird untersucht.\n"},
    {23, "DirectDraw wird gepr\xfc""ft.\n"},
    {24, "Direct3D wird gepr\xfc""ft.\n"},
    {25, "3dfx Glide wird gepr\xfc""ft.\n"},
    {29, "%s\n%s"},
    {30, "Der Videotest l\xe4""uft bereits.  Ist er vorher abgest\xfc""rzt, starten Sie den Rechner neu."},
    {31, "Videotest l\xe4""uft bereits."},
    {32, "Ein fr\xfc""herer Videotest ist abgest\xfc""rzt."},
    {33, "Ein fr\xfc""herer Videotest ist bei den unten gezeigten Modi abgest\xfc""rzt.  Bitte beachten Sie:\n%s\n%s\nSie k\xf6""nnen die Modi ankreuzen, um sie erneut zu testen, oder ohne sie fortfahren."},
    {34, "Windows 95, 98 oder 2000:\n1) DirectX 6.1a oder neuer installieren.\n2) Passende aktuelle Grafiktreiber installieren.\n"},
    {35, "Windows NT4:\n1) Das neueste Service Pack installieren.\n2) Aktuelle Grafiktreiber installieren.\n"},
    {36, "Starten Sie den Rechner danach neu und wiederholen Sie den Videotest im Optionsmen\xfc"".\n "},
    {37, "Verf\xfc""gbare Grafikmodi"},
    {38, "Keine Grafikmodi gefunden!"},
    {39, "\nMit 'Test \xfc""berspringen' gelangen Sie direkt zur Auswahl der Grafikmodi."},
};
// The Spanish table. The break after an escape is often needed here, because the next letters are
// hex digits: in v\xed""deo both the d and the e would be taken, giving \xedde, and the opening
// marks \xa1 and \xbf stand before an E in id 13 and a D in id 14. Texts 21 to 25 end in a newline
// in each table: VidTestSetProgressText appends to what the window already shows, and without the
// newline two steps would run together on one line.
const Str kStrings1034[] = {
    {3, "La prueba de v\xed""deo ha encontrado una versi\xf3""n de DirectX antigua, incorrecta o no admitida."},
    {4, "La prueba de v\xed""deo ha encontrado una versi\xf3""n antigua de DirectX."},
    {5, "Vharune II comprobar\xe1"" ahora si su sistema de v\xed""deo es compatible.  La prueba dura unos 30 segundos y la pantalla se pondr\xe1"" negra varias veces.\n\nSi tras 30 segundos no ve el mensaje 'Prueba de v\xed""deo terminada', reinicie el equipo y repita la prueba desde el men\xfa"" de opciones.\n\nDesactive cualquier programa de control remoto antes de la prueba.\n"},
    {6, "Vharune II - Prueba de v\xed""deo"},
    {7, "La prueba de v\xed""deo no ha encontrado ning\xfa""n modo utilizable."},
    {11, "Este equipo puede ejecutar Vharune II.\n\nLe recomendamos el modo de v\xed""deo %s.\n\n"},
    {12, "Prueba de v\xed""deo terminada"},
    {13, "\xa1""ESTE EQUIPO NO PUEDE EJECUTAR Vharune II!\n\n%s\nActualice el software del sistema as\xed"":\n\n"},
    {14, "Parece que la versi\xf3""n de DirectX instalada no es la correcta.  Termine la prueba y actualice el software del sistema as\xed"":\n\n%s\n%s\n\n\xbf""Desea continuar de todos modos?\n"},
    {15, "\xa1""Versi\xf3""n antigua de DirectX!"},
    {17, "Elija un modo en la lista de la izquierda.  Si falta el modo que prefiere, actualice los controladores de v\xed""deo as\xed"":\n\n%s\n%s"},
    {18, "\xa1""Pocos colores!"},
    {19, "Su pantalla usa menos de 256 colores.  La prueba necesita al menos 256.  Cancele, aumente los colores, reinicie y repita la prueba.  \xbf""Desea continuar de todos modos?"},
    {20, "Prueba de v\xed""deo en curso"},
    {21, "Espere mientras se realiza la prueba de v\xed""deo.\n"},
    {22, "Examinando el hardware.\n"},
    {23, "Probando DirectDraw.\n"},
    {24, "Probando Direct3D.\n"},
    {25, "Probando 3dfx Glide.\n"},
    {29, "%s\n%s"},
    {30, "La prueba de v\xed""deo ya est\xe1"" en marcha.  Si fall\xf3"" antes, puede que deba reiniciar el equipo."},
    {31, "La prueba de v\xed""deo ya est\xe1"" en marcha."},
    {32, "Una prueba de v\xed""deo anterior fall\xf3""."},
    {33, "Una prueba anterior fall\xf3"" en los modos indicados abajo.  Siga estas instrucciones:\n%s\n%s\nPuede marcar los modos para probarlos de nuevo o continuar sin ellos."},
    {34, "Windows 95, 98 o 2000:\n1) Instale DirectX 6.1a o posterior.\n2) Instale controladores de v\xed""deo actuales.\n"},
    {35, "Windows NT4:\n1) Instale el \xfa""ltimo service pack.\n2) Instale controladores de v\xed""deo actuales.\n"},
    {36, "Reinicie el equipo tras instalar el software y repita la prueba desde el men\xfa"" de opciones.\n "},
    {37, "Modos de v\xed""deo disponibles"},
    {38, "\xa1""No hay modos de v\xed""deo!"},
    {39, "\nPulse 'Saltar prueba' para ir directamente a la selecci\xf3""n de modos."},
};
// The French table. Where a text ends in an escape, as id 12 does, the break leaves an empty
// literal behind it, which adds nothing. The space before a colon, an exclamation mark or a
// question mark is French spelling and belongs to the text. Id 36 ends in a newline and a single
// space, as it does in the other tables; the space is easily lost when a text is retyped or
// trimmed.
const Str kStrings1036[] = {
    {3, "Le test vid\xe9""o a trouv\xe9"" une version de DirectX ancienne, incorrecte ou non prise en charge."},
    {4, "Le test vid\xe9""o a trouv\xe9"" une version ancienne de DirectX."},
    {5, "Vharune II va v\xe9""rifier la compatibilit\xe9"" de votre syst\xe8""me vid\xe9""o.  Le test dure environ 30 secondes et l'\xe9""cran deviendra noir plusieurs fois.\n\nSi le message 'Test vid\xe9""o termin\xe9""' n'appara\xee""t pas apr\xe8""s 30 secondes, red\xe9""marrez et relancez le test depuis le menu des options.\n\nD\xe9""sactivez tout logiciel de prise de contr\xf4""le \xe0"" distance avant le test.\n"},
    {6, "Vharune II - Test vid\xe9""o"},
    {7, "Le test vid\xe9""o n'a trouv\xe9"" aucun mode utilisable."},
    {11, "Cet ordinateur peut faire tourner Vharune II.\n\nMode vid\xe9""o conseill\xe9"" : %s.\n\n"},
    {12, "Test vid\xe9""o termin\xe9"""},
    {13, "CET ORDINATEUR NE PEUT PAS FAIRE TOURNER Vharune II !\n\n%s\nMettez \xe0"" jour votre syst\xe8""me ainsi :\n\n"},
    {14, "La version de DirectX install\xe9""e semble incorrecte.  Arr\xea""tez le test et mettez \xe0"" jour votre syst\xe8""me ainsi :\n\n%s\n%s\n\nContinuer malgr\xe9"" tout ?\n"},
    {15, "Ancienne version de DirectX !"},
    {17, "Choisissez un mode dans la liste de gauche.  S'il manque le mode voulu, mettez \xe0"" jour vos pilotes vid\xe9""o :\n\n%s\n%s"},
    {18, "Trop peu de couleurs !"},
    {19, "Votre affichage utilise moins de 256 couleurs.  Le test en demande au moins 256.  Annulez, augmentez le nombre de couleurs, red\xe9""marrez puis relancez le test.  Continuer malgr\xe9"" tout ?"},
    {20, "Test vid\xe9""o en cours"},
    {21, "Veuillez patienter pendant le test vid\xe9""o.\n"},
    {22, "Examen du mat\xe9""riel.\n"},
    {23, "Test de DirectDraw.\n"},
    {24, "Test de Direct3D.\n"},
    {25, "Test de 3dfx Glide.\n"},
    {29, "%s\n%s"},
    {30, "Le test vid\xe9""o est d\xe9""j\xe0"" lanc\xe9"".  S'il a plant\xe9"", red\xe9""marrez avant de le relancer."},
    {31, "Test vid\xe9""o d\xe9""j\xe0"" lanc\xe9""."},
    {32, "Un test vid\xe9""o pr\xe9""c\xe9""dent a plant\xe9""."},
    {33, "Un test pr\xe9""c\xe9""dent a plant\xe9"" sur les modes ci-dessous.  Suivez ces instructions :\n%s\n%s\nCochez les modes pour les tester \xe0"" nouveau, ou continuez sans eux."},
    {34, "Windows 95, 98 ou 2000 :\n1) Installez DirectX 6.1a ou plus r\xe9""cent.\n2) Installez des pilotes vid\xe9""o r\xe9""cents.\n"},
    {35, "Windows NT4 :\n1) Installez le dernier service pack.\n2) Installez des pilotes vid\xe9""o r\xe9""cents.\n"},
    {36, "Red\xe9""marrez apr\xe8""s l'installation, puis relancez le test vid\xe9""o depuis les options.\n "},
    {37, "Modes vid\xe9""o disponibles"},
    {38, "Aucun mode vid\xe9""o !"},
    {39, "\nCliquez sur 'Passer le test' pour aller directement au choix des modes."},
};
// The Italian table. Its escapes are each followed by a space or a punctuation mark, which would
// end them anyway; with the break in place, a later change of wording cannot turn the next letter
// into part of the escape. Ids 14 and 15, 18 and 19, and 30 and 31 are pairs, a long message and a
// short line on the same subject, so a new wording should suit both.
const Str kStrings1040[] = {
    {3, "Il test video ha trovato una versione di DirectX vecchia, errata o non supportata."},
    {4, "Il test video ha trovato una versione vecchia di DirectX."},
    {5, "Vharune II controller\xe0"" ora la compatibilit\xe0"" del sistema video.  Il test dura circa 30 secondi e lo schermo diventer\xe0"" nero alcune volte.\n\nSe dopo 30 secondi non compare il messaggio 'Test video completato', riavviate e ripetete il test dal menu opzioni.\n\nDisattivate i programmi di controllo remoto prima del test.\n"},
    {6, "Vharune II - Test video"},
    {7, "Il test video non ha trovato modalit\xe0"" utilizzabili."},
    {11, "Questo computer pu\xf2"" eseguire Vharune II.\n\nModalit\xe0"" video consigliata: %s.\n\n"},
    {12, "Test video completato"},
    {13, "QUESTO COMPUTER NON PU\xd2"" ESEGUIRE Vharune II!\n\n%s\nAggiornate il software di sistema cos\xec"":\n\n"},
    {14, "La versione di DirectX installata sembra errata.  Terminate il test e aggiornate il software di sistema cos\xec"":\n\n%s\n%s\n\nContinuare comunque?\n"},
    {15, "Versione vecchia di DirectX!"},
    {17, "Scegliete una modalit\xe0"" nell'elenco a sinistra.  Se manca quella preferita, aggiornate i driver video:\n\n%s\n%s"},
    {18, "Pochi colori!"},
    {19, "Lo schermo usa meno di 256 colori.  Il test ne richiede almeno 256.  Annullate, aumentate i colori, riavviate e ripetete il test.  Continuare comunque?"},
    {20, "Test video in corso"},
    {21, "Attendere, test video in corso.\n"},
    {22, "Esame dell'hardware.\n"},
    {23, "Prova di DirectDraw.\n"},
    {24, "Prova di Direct3D.\n"},
    {25, "Prova di 3dfx Glide.\n"},
    {29, "%s\n%s"},
    {30, "Il test video \xe8"" gi\xe0"" in esecuzione.  Se si \xe8"" bloccato, riavviate prima di rilanciarlo."},
    {31, "Test video gi\xe0"" in esecuzione."},
    {32, "Un test video precedente si \xe8"" bloccato."},
    {33, "Un test precedente si \xe8"" bloccato sulle modalit\xe0"" qui sotto.  Seguite queste istruzioni:\n%s\n%s\nSpuntate le modalit\xe0"" per provarle di nuovo, o continuate senza."},
    {34, "Windows 95, 98 o 2000:\n1) Installate DirectX 6.1a o successivo.\n2) Installate driver video aggiornati.\n"},
    {35, "Windows NT4:\n1) Installate l'ultimo service pack.\n2) Installate driver video aggiornati.\n"},
    {36, "Riavviate dopo l'installazione e ripetete il test video dal menu opzioni.\n "},
    {37, "Modalit\xe0"" video disponibili"},
    {38, "Nessuna modalit\xe0"" video!"},
    {39, "\nFate clic su 'Salta test' per passare subito alla scelta delle modalit\xe0""."},
};
// The Polish table. Its code page is not that of the western European tables, so the same byte can
// mean another letter: the \xea in id 3 here and the \xea in the French id 14 are different
// characters, and text copied from one table to the other would show wrongly. Two escapes may
// stand side by side, as \xb3 and \xea do in id 3. The first ends at the next backslash in any
// case, but the second would swallow the d that follows it.
const Str kStrings1045[] = {
    {3, "Test wideo wykry\xb3"" star\xb9"", b\xb3""\xea""dn\xb9"" lub nieobs\xb3""ugiwan\xb9"" wersj\xea"" DirectX."},
    {4, "Test wideo wykry\xb3"" starsz\xb9"" wersj\xea"" DirectX."},
    {5, "Vharune II sprawdzi teraz zgodno\x9c""\xe6"" systemu wideo.  Test trwa oko\xb3""o 30 sekund, a ekran kilka razy zrobi si\xea"" czarny.\n\nJe\x9c""li po 30 sekundach nie pojawi si\xea"" komunikat 'Test wideo zako\xf1""czony', uruchom ponownie komputer i powt\xf3""rz test z menu opcji.\n\nPrzed testem wy\xb3""\xb9""cz programy zdalnego sterowania.\n"},
    {6, "Vharune II - Test wideo"},
    {7, "Test wideo nie znalaz\xb3"" \xbf""adnego u\xbf""ytecznego trybu."},
    {11, "Ten komputer mo\xbf""e uruchomi\xe6"" Vharune II.\n\nZalecany tryb wideo: %s.\n\n"},
    {12, "Test wideo zako\xf1""czony"},
    {13, "TEN KOMPUTER NIE MO\xaf""E URUCHOMI\xc6"" Vharune II!\n\n%s\nZaktualizuj oprogramowanie systemowe:\n\n"},
    {14, "Zainstalowana wersja DirectX wydaje si\xea"" b\xb3""\xea""dna.  Zako\xf1""cz test i zaktualizuj system:\n\n%s\n%s\n\nKontynuowa\xe6"" mimo to?\n"},
    {15, "Stara wersja DirectX!"},
    {17, "Wybierz tryb z listy po lewej.  Je\x9c""li brakuje twojego trybu, zaktualizuj sterowniki karty graficznej:\n\n%s\n%s"},
    {18, "Za ma\xb3""o kolor\xf3""w!"},
    {19, "Ekran dzia\xb3""a w mniej ni\xbf"" 256 kolorach.  Test wymaga co najmniej 256.  Anuluj, zwi\xea""ksz liczb\xea"" kolor\xf3""w, uruchom ponownie i powt\xf3""rz test.  Kontynuowa\xe6"" mimo to?"},
    {20, "Trwa test wideo"},
    {21, "Prosz\xea"" czeka\xe6"", trwa test wideo.\n"},
    {22, "Badanie sprz\xea""tu.\n"},
    {23, "Test DirectDraw.\n"},
    {24, "Test Direct3D.\n"},
    {25, "Test 3dfx Glide.\n"},
    {29, "%s\n%s"},
    {30, "Test wideo ju\xbf"" dzia\xb3""a.  Je\x9c""li wcze\x9c""niej si\xea"" zawiesi\xb3"", uruchom ponownie komputer."},
    {31, "Test wideo ju\xbf"" dzia\xb3""a."},
    {32, "Poprzedni test wideo si\xea"" zawiesi\xb3""."},
    {33, "Poprzedni test zawiesi\xb3"" si\xea"" na trybach poni\xbf""ej.  Post\xea""puj wed\xb3""ug wskaz\xf3""wek:\n%s\n%s\nZaznacz tryby, aby je przetestowa\xe6"" ponownie, lub kontynuuj bez nich."},
    {34, "Windows 95, 98 lub 2000:\n1) Zainstaluj DirectX 6.1a lub nowszy.\n2) Zainstaluj aktualne sterowniki wideo.\n"},
    {35, "Windows NT4:\n1) Zainstaluj najnowszy service pack.\n2) Zainstaluj aktualne sterowniki wideo.\n"},
    {36, "Po instalacji uruchom ponownie komputer i powt\xf3""rz test wideo z menu opcji.\n "},
    {37, "Dost\xea""pne tryby wideo"},
    {38, "Nie znaleziono tryb\xf3""w wideo!"},
    {39, "\nKliknij 'Pomi\xf1"" test', aby przej\x9c""\xe6"" od razu do wyboru tryb\xf3""w."},
};
// The Japanese table. A character mostly takes two bytes, and the second may be an ordinary ASCII
// value, so it is written as a letter: \x83 and R in id 3 are one character. Where that letter is
// a hex digit, as B is after \x81, the break keeps it apart. In id 5 a second byte is the
// backslash itself, written doubled. Code that looks for a backslash or cuts a text short must
// step by whole characters. Second bytes start at 0x40, so a percent sign or newline is always
// itself and %s still works.
const Str kStrings1041[] = {
    {3, "\x82""\xb1""\x82""\xcc""\x83""R\x83""\x93""\x83""s\x83""\x85""\x81""[\x83""^\x82""\xcc"" DirectX \x82""\xcd""\x8c""\xc3""\x82""\xa2""\x82""\xa9""\x81""A\x90""\xb3""\x82""\xb5""\x82""\xad""\x82""\xc8""\x82""\xa2""\x82""\xa9""\x81""A\x91""\xce""\x89""\x9e""\x82""\xb5""\x82""\xc4""\x82""\xa2""\x82""\xdc""\x82""\xb9""\x82""\xf1""\x81""B"},
    {4, "\x82""\xb1""\x82""\xcc""\x83""R\x83""\x93""\x83""s\x83""\x85""\x81""[\x83""^\x82""\xcc"" DirectX \x82""\xcd""\x8c""\xc3""\x82""\xa2""\x94""\xc5""\x82""\xc5""\x82""\xb7""\x81""B"},
    {5, "Vharune II \x82""\xcc""\x83""Z\x83""b\x83""g\x83""A\x83""b\x83""v\x82""\xaa""\x83""r\x83""f\x83""I\x8a""\xc2""\x8b""\xab""\x82""\xf0""\x92""\xb2""\x82""\xd7""\x82""\xdc""\x82""\xb7""\x81""B\x96""\xf1"" 30 \x95""b\x82""\xa9""\x82""\xa9""\x82""\xe8""\x81""A\x89""\xe6""\x96""\xca""\x82""\xaa""\x89""\xbd""\x93""x\x82""\xa9""\x88""\xc3""\x82""\xad""\x82""\xc8""\x82""\xe8""\x82""\xdc""\x82""\xb7""\x81""B\n\n30 \x95""b\x82""\xbd""\x82""\xc1""\x82""\xc4""\x82""\xe0""\x81""u\x83""r\x83""f\x83""I\x83""e\x83""X\x83""g\x8a""\xae""\x97""\xb9""\x81""v\x82""\xaa""\x8f""o\x82""\xc8""\x82""\xa2""\x82""\xc6""\x82""\xab""\x82""\xcd""\x81""A\x8d""\xc4""\x8b""N\x93""\xae""\x82""\xb5""\x82""\xc4""\x83""I\x83""v\x83""V\x83""\x87""\x83""\x93""\x83""\x81""\x83""j\x83""\x85""\x81""[\x82""\xa9""\x82""\xe7""\x82""\xe0""\x82""\xa4""\x88""\xea""\x93""x\x83""e\x83""X\x83""g\x82""\xb5""\x82""\xc4""\x82""\xad""\x82""\xbe""\x82""\xb3""\x82""\xa2""\x81""B\n\n\x89""\x93""\x8a""u\x91""\x80""\x8d""\xec""\x83""\\\x83""t\x83""g\x82""\xcd""\x81""A\x83""e\x83""X\x83""g\x82""\xcc""\x91""O\x82""\xc9""\x8e""~\x82""\xdf""\x82""\xc4""\x82""\xad""\x82""\xbe""\x82""\xb3""\x82""\xa2""\x81""B\n"},
    {6, "Vharune II \x83""Z\x83""b\x83""g\x83""A\x83""b\x83""v - \x83""r\x83""f\x83""I\x83""e\x83""X\x83""g"},
    {7, "\x8e""g\x82""\xa6""\x82""\xe9""\x83""r\x83""f\x83""I\x83""\x82""\x81""[\x83""h\x82""\xaa""\x8c""\xa9""\x82""\xc2""\x82""\xa9""\x82""\xe8""\x82""\xdc""\x82""\xb9""\x82""\xf1""\x82""\xc5""\x82""\xb5""\x82""\xbd""\x81""B"},
    {11, "\x82""\xb1""\x82""\xcc""\x83""R\x83""\x93""\x83""s\x83""\x85""\x81""[\x83""^\x82""\xc5"" Vharune II \x82""\xf0""\x97""V\x82""\xd7""\x82""\xdc""\x82""\xb7""\x81""B\n\n\x82""\xa8""\x82""\xb7""\x82""\xb7""\x82""\xdf""\x82""\xcc""\x83""r\x83""f\x83""I\x83""\x82""\x81""[\x83""h: %s\n\n"},
    {12, "\x83""r\x83""f\x83""I\x83""e\x83""X\x83""g\x8a""\xae""\x97""\xb9"""},
    {13, "\x82""\xb1""\x82""\xcc""\x83""R\x83""\x93""\x83""s\x83""\x85""\x81""[\x83""^\x82""\xc5""\x82""\xcd"" Vharune II \x82""\xf0""\x97""V\x82""\xd7""\x82""\xdc""\x82""\xb9""\x82""\xf1""\x81""I\n\n%s\n\x8e""\x9f""\x82""\xcc""\x82""\xe6""\x82""\xa4""\x82""\xc9""\x83""V\x83""X\x83""e\x83""\x80""\x82""\xf0""\x8d""X\x90""V\x82""\xb5""\x82""\xc4""\x82""\xad""\x82""\xbe""\x82""\xb3""\x82""\xa2"":\n\n"},
    {14, "DirectX \x82""\xcc""\x94""\xc5""\x82""\xaa""\x90""\xb3""\x82""\xb5""\x82""\xad""\x82""\xc8""\x82""\xa2""\x82""\xe6""\x82""\xa4""\x82""\xc5""\x82""\xb7""\x81""B\x83""e\x83""X\x83""g\x82""\xf0""\x8f""I\x82""\xa6""\x82""\xc4""\x81""A\x8e""\x9f""\x82""\xcc""\x82""\xe6""\x82""\xa4""\x82""\xc9""\x83""V\x83""X\x83""e\x83""\x80""\x82""\xf0""\x8d""X\x90""V\x82""\xb5""\x82""\xc4""\x82""\xad""\x82""\xbe""\x82""\xb3""\x82""\xa2"":\n\n%s\n%s\n\n\x82""\xbb""\x82""\xea""\x82""\xc5""\x82""\xe0""\x91""\xb1""\x82""\xaf""\x82""\xdc""\x82""\xb7""\x82""\xa9""\x81""H\n"},
    {15, "\x8c""\xc3""\x82""\xa2"" DirectX \x82""\xaa""\x8c""\xa9""\x82""\xc2""\x82""\xa9""\x82""\xe8""\x82""\xdc""\x82""\xb5""\x82""\xbd""\x81""I"},
    {17, "\x8d""\xb6""\x82""\xcc""\x88""\xea""\x97""\x97""\x82""\xa9""\x82""\xe7""\x83""\x82""\x81""[\x83""h\x82""\xf0""\x91""I\x82""\xf1""\x82""\xc5""\x82""\xad""\x82""\xbe""\x82""\xb3""\x82""\xa2""\x81""B\x8e""g\x82""\xa2""\x82""\xbd""\x82""\xa2""\x83""\x82""\x81""[\x83""h\x82""\xaa""\x82""\xc8""\x82""\xa2""\x82""\xc6""\x82""\xab""\x82""\xcd""\x81""A\x83""r\x83""f\x83""I\x83""h\x83""\x89""\x83""C\x83""o\x82""\xf0""\x8d""X\x90""V\x82""\xb5""\x82""\xc4""\x82""\xad""\x82""\xbe""\x82""\xb3""\x82""\xa2"":\n\n%s\n%s"},
    {18, "\x90""F\x90""\x94""\x82""\xaa""\x91""\xab""\x82""\xe8""\x82""\xdc""\x82""\xb9""\x82""\xf1""\x81""I"},
    {19, "\x89""\xe6""\x96""\xca""\x82""\xcc""\x90""F\x90""\x94""\x82""\xaa"" 256 \x90""F\x96""\xa2""\x96""\x9e""\x82""\xc5""\x82""\xb7""\x81""B\x83""e\x83""X\x83""g\x82""\xc9""\x82""\xcd"" 256 \x90""F\x88""\xc8""\x8f""\xe3""\x82""\xaa""\x97""v\x82""\xe8""\x82""\xdc""\x82""\xb7""\x81""B\x92""\x86""\x8e""~\x82""\xb5""\x82""\xc4""\x90""F\x90""\x94""\x82""\xf0""\x8f""\xe3""\x82""\xb0""\x81""A\x8d""\xc4""\x8b""N\x93""\xae""\x82""\xb5""\x82""\xc4""\x82""\xa9""\x82""\xe7""\x83""e\x83""X\x83""g\x82""\xb5""\x82""\xc4""\x82""\xad""\x82""\xbe""\x82""\xb3""\x82""\xa2""\x81""B\x82""\xbb""\x82""\xea""\x82""\xc5""\x82""\xe0""\x91""\xb1""\x82""\xaf""\x82""\xdc""\x82""\xb7""\x82""\xa9""\x81""H"},
    {20, "\x83""r\x83""f\x83""I\x83""e\x83""X\x83""g\x8e""\xc0""\x8d""s\x92""\x86"""},
    {21, "\x83""r\x83""f\x83""I\x83""e\x83""X\x83""g\x82""\xcc""\x8e""\xc0""\x8d""s\x92""\x86""\x82""\xc5""\x82""\xb7""\x81""B\x82""\xa8""\x91""\xd2""\x82""\xbf""\x82""\xad""\x82""\xbe""\x82""\xb3""\x82""\xa2""\x81""B\n"},
    {22, "\x83""n\x81""[\x83""h\x83""E\x83""F\x83""A\x82""\xf0""\x92""\xb2""\x82""\xd7""\x82""\xc4""\x82""\xa2""\x82""\xdc""\x82""\xb7""\x81""B\n"},
    {23, "DirectDraw \x82""\xf0""\x83""e\x83""X\x83""g\x82""\xb5""\x82""\xc4""\x82""\xa2""\x82""\xdc""\x82""\xb7""\x81""B\n"},
    {24, "Direct3D \x82""\xf0""\x83""e\x83""X\x83""g\x82""\xb5""\x82""\xc4""\x82""\xa2""\x82""\xdc""\x82""\xb7""\x81""B\n"},
    {25, "3dfx Glide \x82""\xf0""\x83""e\x83""X\x83""g\x82""\xb5""\x82""\xc4""\x82""\xa2""\x82""\xdc""\x82""\xb7""\x81""B\n"},
    {29, "%s\n%s"},
    {30, "\x83""r\x83""f\x83""I\x83""e\x83""X\x83""g\x82""\xcd""\x82""\xe0""\x82""\xa4""\x93""\xae""\x82""\xa2""\x82""\xc4""\x82""\xa2""\x82""\xdc""\x82""\xb7""\x81""B\x91""O\x89""\xf1""\x8e""~\x82""\xdc""\x82""\xc1""\x82""\xbd""\x82""\xc6""\x82""\xab""\x82""\xcd""\x81""A\x8d""\xc4""\x8b""N\x93""\xae""\x82""\xb5""\x82""\xc4""\x82""\xa9""\x82""\xe7""\x8e""\xc0""\x8d""s\x82""\xb5""\x82""\xc4""\x82""\xad""\x82""\xbe""\x82""\xb3""\x82""\xa2""\x81""B"},
    {31, "\x83""r\x83""f\x83""I\x83""e\x83""X\x83""g\x8e""\xc0""\x8d""s\x92""\x86""\x82""\xc5""\x82""\xb7""\x81""B"},
    {32, "\x91""O\x89""\xf1""\x82""\xcc""\x83""r\x83""f\x83""I\x83""e\x83""X\x83""g\x82""\xcd""\x93""r\x92""\x86""\x82""\xc5""\x8e""~\x82""\xdc""\x82""\xe8""\x82""\xdc""\x82""\xb5""\x82""\xbd""\x81""B"},
    {33, "\x91""O\x89""\xf1""\x82""\xcc""\x83""e\x83""X\x83""g\x82""\xcd""\x89""\xba""\x82""\xcc""\x83""\x82""\x81""[\x83""h\x82""\xc5""\x8e""~\x82""\xdc""\x82""\xe8""\x82""\xdc""\x82""\xb5""\x82""\xbd""\x81""B\x8e""\x9f""\x82""\xcc""\x8e""\xe8""\x8f""\x87""\x82""\xf0""\x8a""m\x82""\xa9""\x82""\xdf""\x82""\xc4""\x82""\xad""\x82""\xbe""\x82""\xb3""\x82""\xa2"":\n%s\n%s\n\x82""\xe0""\x82""\xa4""\x88""\xea""\x93""x\x83""e\x83""X\x83""g\x82""\xb7""\x82""\xe9""\x83""\x82""\x81""[\x83""h\x82""\xc9""\x88""\xf3""\x82""\xf0""\x95""t\x82""\xaf""\x82""\xe9""\x82""\xa9""\x81""A\x82""\xbb""\x82""\xcc""\x82""\xdc""\x82""\xdc""\x91""\xb1""\x82""\xaf""\x82""\xc4""\x82""\xad""\x82""\xbe""\x82""\xb3""\x82""\xa2""\x81""B"},
    {34, "Windows 95\x81""A98\x81""A2000:\n1) DirectX 6.1a \x88""\xc8""\x8d""~\x82""\xf0""\x93""\xfc""\x82""\xea""\x82""\xc4""\x82""\xad""\x82""\xbe""\x82""\xb3""\x82""\xa2""\x81""B\n2) \x90""V\x82""\xb5""\x82""\xa2""\x83""r\x83""f\x83""I\x83""h\x83""\x89""\x83""C\x83""o\x82""\xf0""\x93""\xfc""\x82""\xea""\x82""\xc4""\x82""\xad""\x82""\xbe""\x82""\xb3""\x82""\xa2""\x81""B\n"},
    {35, "Windows NT4:\n1) \x8d""\xc5""\x90""V\x82""\xcc""\x83""T\x81""[\x83""r\x83""X\x83""p\x83""b\x83""N\x82""\xf0""\x93""\xfc""\x82""\xea""\x82""\xc4""\x82""\xad""\x82""\xbe""\x82""\xb3""\x82""\xa2""\x81""B\n2) \x90""V\x82""\xb5""\x82""\xa2""\x83""r\x83""f\x83""I\x83""h\x83""\x89""\x83""C\x83""o\x82""\xf0""\x93""\xfc""\x82""\xea""\x82""\xc4""\x82""\xad""\x82""\xbe""\x82""\xb3""\x82""\xa2""\x81""B\n"},
    {36, "\x93""\xfc""\x82""\xea""\x82""\xbd""\x82""\xa0""\x82""\xc6""\x82""\xcd""\x8d""\xc4""\x8b""N\x93""\xae""\x82""\xb5""\x81""A\x83""I\x83""v\x83""V\x83""\x87""\x83""\x93""\x82""\xa9""\x82""\xe7""\x82""\xe0""\x82""\xa4""\x88""\xea""\x93""x\x83""r\x83""f\x83""I\x83""e\x83""X\x83""g\x82""\xf0""\x8e""\xc0""\x8d""s\x82""\xb5""\x82""\xc4""\x82""\xad""\x82""\xbe""\x82""\xb3""\x82""\xa2""\x81""B\n "},
    {37, "\x8e""g\x82""\xa6""\x82""\xe9""\x83""r\x83""f\x83""I\x83""\x82""\x81""[\x83""h"},
    {38, "\x83""r\x83""f\x83""I\x83""\x82""\x81""[\x83""h\x82""\xaa""\x82""\xa0""\x82""\xe8""\x82""\xdc""\x82""\xb9""\x82""\xf1""\x81""I"},
    {39, "\n\x81""u\x83""e\x83""X\x83""g\x82""\xf0""\x94""\xf2""\x82""\xce""\x82""\xb7""\x81""v\x82""\xc5""\x81""A\x82""\xb7""\x82""\xae""\x82""\xc9""\x83""\x82""\x81""[\x83""h\x82""\xcc""\x91""I\x91""\xf0""\x82""\xd6""\x90""i\x82""\xdd""\x82""\xdc""\x82""\xb7""\x81""B"},
};
// The Korean table. A Korean character is two bytes, and here both are written as escapes, since
// the second lies above the ASCII range too. Spaces, digits, product names and %s between them
// remain single bytes. An edit has to add or remove escapes in pairs: with one dropped, the bytes
// after it pair up wrongly and the rest of the run turns into other characters. The message quoted
// in id 5 is byte for byte the text of id 12, so the two can be compared when either is changed.
const Str kStrings1042[] = {
    {3, "\xc0""\xcc"" \xc4""\xc4""\xc7""\xbb""\xc5""\xcd""\xc0""\xc7"" DirectX \xb9""\xf6""\xc0""\xfc""\xc0""\xcc"" \xbf""\xc0""\xb7""\xa1""\xb5""\xc7""\xbe""\xfa""\xb0""\xc5""\xb3""\xaa"" \xbf""\xc3""\xb9""\xd9""\xb8""\xa3""\xc1""\xf6"" \xbe""\xca""\xb0""\xc5""\xb3""\xaa"" \xc1""\xf6""\xbf""\xf8""\xb5""\xc7""\xc1""\xf6"" \xbe""\xca""\xbd""\xc0""\xb4""\xcf""\xb4""\xd9""."},
    {4, "\xc0""\xcc"" \xc4""\xc4""\xc7""\xbb""\xc5""\xcd""\xc0""\xc7"" DirectX \xb9""\xf6""\xc0""\xfc""\xc0""\xcc"" \xbf""\xc0""\xb7""\xa1""\xb5""\xc7""\xbe""\xfa""\xbd""\xc0""\xb4""\xcf""\xb4""\xd9""."},
    {5, "Vharune II \xbc""\xb3""\xc4""\xa1"" \xc7""\xc1""\xb7""\xce""\xb1""\xd7""\xb7""\xa5""\xc0""\xcc"" \xba""\xf1""\xb5""\xf0""\xbf""\xc0"" \xbd""\xc3""\xbd""\xba""\xc5""\xdb""\xc0""\xbb"" \xb0""\xcb""\xbb""\xe7""\xc7""\xd5""\xb4""\xcf""\xb4""\xd9"". \xbe""\xe0"" 30\xc3""\xca""\xb0""\xa1"" \xb0""\xc9""\xb8""\xae""\xb8""\xe7"" \xc8""\xad""\xb8""\xe9""\xc0""\xcc"" \xb8""\xee"" \xb9""\xf8"" \xb0""\xcb""\xb0""\xd4"" \xb9""\xd9""\xb2""\xf2""\xb4""\xcf""\xb4""\xd9"".\n\n30\xc3""\xca""\xb0""\xa1"" \xc1""\xf6""\xb3""\xaa""\xb5""\xb5"" '\xba""\xf1""\xb5""\xf0""\xbf""\xc0"" \xc5""\xd7""\xbd""\xba""\xc6""\xae"" \xbf""\xcf""\xb7""\xe1""'\xb0""\xa1"" \xba""\xb8""\xc0""\xcc""\xc1""\xf6"" \xbe""\xca""\xc0""\xb8""\xb8""\xe9"" \xc4""\xc4""\xc7""\xbb""\xc5""\xcd""\xb8""\xa6"" \xb4""\xd9""\xbd""\xc3"" \xbd""\xc3""\xc0""\xdb""\xc7""\xcf""\xb0""\xed"" \xbf""\xc9""\xbc""\xc7"" \xb8""\xde""\xb4""\xba""\xbf""\xa1""\xbc""\xad"" \xb4""\xd9""\xbd""\xc3"" \xc5""\xd7""\xbd""\xba""\xc6""\xae""\xc7""\xcf""\xbd""\xca""\xbd""\xc3""\xbf""\xc0"".\n\n\xbf""\xf8""\xb0""\xdd"" \xc1""\xa6""\xbe""\xee"" \xc7""\xc1""\xb7""\xce""\xb1""\xd7""\xb7""\xa5""\xc0""\xba"" \xc5""\xd7""\xbd""\xba""\xc6""\xae"" \xc0""\xfc""\xbf""\xa1"" \xb2""\xa8"" \xc1""\xd6""\xbd""\xca""\xbd""\xc3""\xbf""\xc0"".\n"},
    {6, "Vharune II \xbc""\xb3""\xc4""\xa1"" - \xba""\xf1""\xb5""\xf0""\xbf""\xc0"" \xc5""\xd7""\xbd""\xba""\xc6""\xae"""},
    {7, "\xbb""\xe7""\xbf""\xeb""\xc7""\xd2"" \xbc""\xf6"" \xc0""\xd6""\xb4""\xc2"" \xba""\xf1""\xb5""\xf0""\xbf""\xc0"" \xb8""\xf0""\xb5""\xe5""\xb8""\xa6"" \xc3""\xa3""\xc1""\xf6"" \xb8""\xf8""\xc7""\xdf""\xbd""\xc0""\xb4""\xcf""\xb4""\xd9""."},
    {11, "\xc0""\xcc"" \xc4""\xc4""\xc7""\xbb""\xc5""\xcd""\xbf""\xa1""\xbc""\xad"" Vharune II\xb8""\xa6"" \xbd""\xc7""\xc7""\xe0""\xc7""\xd2"" \xbc""\xf6"" \xc0""\xd6""\xbd""\xc0""\xb4""\xcf""\xb4""\xd9"".\n\n\xb1""\xc7""\xc0""\xe5"" \xba""\xf1""\xb5""\xf0""\xbf""\xc0"" \xb8""\xf0""\xb5""\xe5"": %s\n\n"},
    {12, "\xba""\xf1""\xb5""\xf0""\xbf""\xc0"" \xc5""\xd7""\xbd""\xba""\xc6""\xae"" \xbf""\xcf""\xb7""\xe1"""},
    {13, "\xc0""\xcc"" \xc4""\xc4""\xc7""\xbb""\xc5""\xcd""\xbf""\xa1""\xbc""\xad""\xb4""\xc2"" Vharune II\xb8""\xa6"" \xbd""\xc7""\xc7""\xe0""\xc7""\xd2"" \xbc""\xf6"" \xbe""\xf8""\xbd""\xc0""\xb4""\xcf""\xb4""\xd9""!\n\n%s\n\xb4""\xd9""\xc0""\xbd""\xb0""\xfa"" \xb0""\xb0""\xc0""\xcc"" \xbd""\xc3""\xbd""\xba""\xc5""\xdb""\xc0""\xbb"" \xbe""\xf7""\xb5""\xa5""\xc0""\xcc""\xc6""\xae""\xc7""\xcf""\xbd""\xca""\xbd""\xc3""\xbf""\xc0"":\n\n"},
    {14, "DirectX \xb9""\xf6""\xc0""\xfc""\xc0""\xcc"" \xbf""\xc3""\xb9""\xd9""\xb8""\xa3""\xc1""\xf6"" \xbe""\xca""\xc0""\xba"" \xb0""\xcd"" \xb0""\xb0""\xbd""\xc0""\xb4""\xcf""\xb4""\xd9"". \xc5""\xd7""\xbd""\xba""\xc6""\xae""\xb8""\xa6"" \xb3""\xa1""\xb3""\xbb""\xb0""\xed"" \xb4""\xd9""\xc0""\xbd""\xb0""\xfa"" \xb0""\xb0""\xc0""\xcc"" \xbd""\xc3""\xbd""\xba""\xc5""\xdb""\xc0""\xbb"" \xbe""\xf7""\xb5""\xa5""\xc0""\xcc""\xc6""\xae""\xc7""\xcf""\xbd""\xca""\xbd""\xc3""\xbf""\xc0"":\n\n%s\n%s\n\n\xb1""\xd7""\xb7""\xa1""\xb5""\xb5"" \xb0""\xe8""\xbc""\xd3""\xc7""\xcf""\xbd""\xc3""\xb0""\xda""\xbd""\xc0""\xb4""\xcf""\xb1""\xee""?\n"},
    {15, "\xbf""\xc0""\xb7""\xa1""\xb5""\xc8"" DirectX \xb9""\xf6""\xc0""\xfc""!"},
    {17, "\xbf""\xde""\xc2""\xca"" \xb8""\xf1""\xb7""\xcf""\xbf""\xa1""\xbc""\xad"" \xb8""\xf0""\xb5""\xe5""\xb8""\xa6"" \xb0""\xed""\xb8""\xa3""\xbd""\xca""\xbd""\xc3""\xbf""\xc0"". \xbf""\xf8""\xc7""\xcf""\xb4""\xc2"" \xb8""\xf0""\xb5""\xe5""\xb0""\xa1"" \xbe""\xf8""\xc0""\xb8""\xb8""\xe9"" \xba""\xf1""\xb5""\xf0""\xbf""\xc0"" \xb5""\xe5""\xb6""\xf3""\xc0""\xcc""\xb9""\xf6""\xb8""\xa6"" \xbe""\xf7""\xb5""\xa5""\xc0""\xcc""\xc6""\xae""\xc7""\xcf""\xbd""\xca""\xbd""\xc3""\xbf""\xc0"":\n\n%s\n%s"},
    {18, "\xbb""\xf6""\xbb""\xf3"" \xba""\xce""\xc1""\xb7""!"},
    {19, "\xc8""\xad""\xb8""\xe9""\xc0""\xcc"" 256\xbb""\xf6"" \xb9""\xcc""\xb8""\xb8""\xc0""\xb8""\xb7""\xce"" \xbd""\xc7""\xc7""\xe0"" \xc1""\xdf""\xc0""\xd4""\xb4""\xcf""\xb4""\xd9"". \xc5""\xd7""\xbd""\xba""\xc6""\xae""\xbf""\xa1""\xb4""\xc2"" 256\xbb""\xf6"" \xc0""\xcc""\xbb""\xf3""\xc0""\xcc"" \xc7""\xca""\xbf""\xe4""\xc7""\xd5""\xb4""\xcf""\xb4""\xd9"". \xc3""\xeb""\xbc""\xd2""\xc7""\xcf""\xb0""\xed"" \xbb""\xf6""\xbb""\xf3""\xc0""\xbb"" \xb3""\xf4""\xc0""\xce"" \xb5""\xda"" \xb4""\xd9""\xbd""\xc3"" \xbd""\xc3""\xc0""\xdb""\xc7""\xcf""\xbf""\xa9"" \xc5""\xd7""\xbd""\xba""\xc6""\xae""\xc7""\xcf""\xbd""\xca""\xbd""\xc3""\xbf""\xc0"". \xb1""\xd7""\xb7""\xa1""\xb5""\xb5"" \xb0""\xe8""\xbc""\xd3""\xc7""\xcf""\xbd""\xc3""\xb0""\xda""\xbd""\xc0""\xb4""\xcf""\xb1""\xee""?"},
    {20, "\xba""\xf1""\xb5""\xf0""\xbf""\xc0"" \xc5""\xd7""\xbd""\xba""\xc6""\xae"" \xbd""\xc7""\xc7""\xe0"" \xc1""\xdf"""},
    {21, "\xba""\xf1""\xb5""\xf0""\xbf""\xc0"" \xc5""\xd7""\xbd""\xba""\xc6""\xae""\xb0""\xa1"" \xbd""\xc7""\xc7""\xe0"" \xc1""\xdf""\xc0""\xd4""\xb4""\xcf""\xb4""\xd9"". \xb1""\xe2""\xb4""\xd9""\xb7""\xc1"" \xc1""\xd6""\xbd""\xca""\xbd""\xc3""\xbf""\xc0"".\n"},
    {22, "\xc7""\xcf""\xb5""\xe5""\xbf""\xfe""\xbe""\xee""\xb8""\xa6"" \xb0""\xcb""\xbb""\xe7""\xc7""\xcf""\xb0""\xed"" \xc0""\xd6""\xbd""\xc0""\xb4""\xcf""\xb4""\xd9"".\n"},
    {23, "DirectDraw\xb8""\xa6"" \xc5""\xd7""\xbd""\xba""\xc6""\xae""\xc7""\xcf""\xb0""\xed"" \xc0""\xd6""\xbd""\xc0""\xb4""\xcf""\xb4""\xd9"".\n"},
    {24, "Direct3D\xb8""\xa6"" \xc5""\xd7""\xbd""\xba""\xc6""\xae""\xc7""\xcf""\xb0""\xed"" \xc0""\xd6""\xbd""\xc0""\xb4""\xcf""\xb4""\xd9"".\n"},
    {25, "3dfx Glide\xb8""\xa6"" \xc5""\xd7""\xbd""\xba""\xc6""\xae""\xc7""\xcf""\xb0""\xed"" \xc0""\xd6""\xbd""\xc0""\xb4""\xcf""\xb4""\xd9"".\n"},
    {29, "%s\n%s"},
    {30, "\xba""\xf1""\xb5""\xf0""\xbf""\xc0"" \xc5""\xd7""\xbd""\xba""\xc6""\xae""\xb0""\xa1"" \xc0""\xcc""\xb9""\xcc"" \xbd""\xc7""\xc7""\xe0"" \xc1""\xdf""\xc0""\xd4""\xb4""\xcf""\xb4""\xd9"". \xc0""\xcc""\xc0""\xfc""\xbf""\xa1"" \xb8""\xd8""\xc3""\xe8""\xb4""\xd9""\xb8""\xe9"" \xb4""\xd9""\xbd""\xc3"" \xbd""\xc3""\xc0""\xdb""\xc7""\xd1"" \xb5""\xda"" \xbd""\xc7""\xc7""\xe0""\xc7""\xcf""\xbd""\xca""\xbd""\xc3""\xbf""\xc0""."},
    {31, "\xba""\xf1""\xb5""\xf0""\xbf""\xc0"" \xc5""\xd7""\xbd""\xba""\xc6""\xae"" \xbd""\xc7""\xc7""\xe0"" \xc1""\xdf""."},
    {32, "\xc0""\xcc""\xc0""\xfc"" \xba""\xf1""\xb5""\xf0""\xbf""\xc0"" \xc5""\xd7""\xbd""\xba""\xc6""\xae""\xb0""\xa1"" \xc1""\xdf""\xb0""\xa3""\xbf""\xa1"" \xb8""\xd8""\xc3""\xe8""\xbd""\xc0""\xb4""\xcf""\xb4""\xd9""."},
    {33, "\xc0""\xcc""\xc0""\xfc"" \xc5""\xd7""\xbd""\xba""\xc6""\xae""\xb0""\xa1"" \xbe""\xc6""\xb7""\xa1"" \xb8""\xf0""\xb5""\xe5""\xbf""\xa1""\xbc""\xad"" \xb8""\xd8""\xc3""\xe8""\xbd""\xc0""\xb4""\xcf""\xb4""\xd9"". \xb4""\xd9""\xc0""\xbd"" \xbe""\xc8""\xb3""\xbb""\xb8""\xa6"" \xc8""\xae""\xc0""\xce""\xc7""\xcf""\xbd""\xca""\xbd""\xc3""\xbf""\xc0"":\n%s\n%s\n\xb4""\xd9""\xbd""\xc3"" \xc5""\xd7""\xbd""\xba""\xc6""\xae""\xc7""\xd2"" \xb8""\xf0""\xb5""\xe5""\xbf""\xa1"" \xc7""\xa5""\xbd""\xc3""\xc7""\xcf""\xb0""\xc5""\xb3""\xaa"" \xb1""\xd7""\xb4""\xeb""\xb7""\xce"" \xb0""\xe8""\xbc""\xd3""\xc7""\xcf""\xbd""\xca""\xbd""\xc3""\xbf""\xc0""."},
    {34, "Windows 95, 98, 2000:\n1) DirectX 6.1a \xc0""\xcc""\xbb""\xf3""\xc0""\xbb"" \xbc""\xb3""\xc4""\xa1""\xc7""\xcf""\xbd""\xca""\xbd""\xc3""\xbf""\xc0"".\n2) \xc3""\xd6""\xbd""\xc5"" \xba""\xf1""\xb5""\xf0""\xbf""\xc0"" \xb5""\xe5""\xb6""\xf3""\xc0""\xcc""\xb9""\xf6""\xb8""\xa6"" \xbc""\xb3""\xc4""\xa1""\xc7""\xcf""\xbd""\xca""\xbd""\xc3""\xbf""\xc0"".\n"},
    {35, "Windows NT4:\n1) \xc3""\xd6""\xbd""\xc5"" \xbc""\xad""\xba""\xf1""\xbd""\xba"" \xc6""\xd1""\xc0""\xbb"" \xbc""\xb3""\xc4""\xa1""\xc7""\xcf""\xbd""\xca""\xbd""\xc3""\xbf""\xc0"".\n2) \xc3""\xd6""\xbd""\xc5"" \xba""\xf1""\xb5""\xf0""\xbf""\xc0"" \xb5""\xe5""\xb6""\xf3""\xc0""\xcc""\xb9""\xf6""\xb8""\xa6"" \xbc""\xb3""\xc4""\xa1""\xc7""\xcf""\xbd""\xca""\xbd""\xc3""\xbf""\xc0"".\n"},
    {36, "\xbc""\xb3""\xc4""\xa1"" \xc8""\xc4"" \xc4""\xc4""\xc7""\xbb""\xc5""\xcd""\xb8""\xa6"" \xb4""\xd9""\xbd""\xc3"" \xbd""\xc3""\xc0""\xdb""\xc7""\xcf""\xb0""\xed"" \xbf""\xc9""\xbc""\xc7""\xbf""\xa1""\xbc""\xad"" \xba""\xf1""\xb5""\xf0""\xbf""\xc0"" \xc5""\xd7""\xbd""\xba""\xc6""\xae""\xb8""\xa6"" \xb4""\xd9""\xbd""\xc3"" \xbd""\xc7""\xc7""\xe0""\xc7""\xcf""\xbd""\xca""\xbd""\xc3""\xbf""\xc0"".\n "},
    {37, "\xbb""\xe7""\xbf""\xeb"" \xb0""\xa1""\xb4""\xc9""\xc7""\xd1"" \xba""\xf1""\xb5""\xf0""\xbf""\xc0"" \xb8""\xf0""\xb5""\xe5"""},
    {38, "\xba""\xf1""\xb5""\xf0""\xbf""\xc0"" \xb8""\xf0""\xb5""\xe5""\xb0""\xa1"" \xbe""\xf8""\xbd""\xc0""\xb4""\xcf""\xb4""\xd9""!"},
    {39, "\n'\xc5""\xd7""\xbd""\xba""\xc6""\xae"" \xb0""\xc7""\xb3""\xca""\xb6""\xd9""\xb1""\xe2""'\xb8""\xa6"" \xb4""\xa9""\xb8""\xa3""\xb8""\xe9"" \xb9""\xd9""\xb7""\xce"" \xb8""\xf0""\xb5""\xe5"" \xbc""\xb1""\xc5""\xc3""\xc0""\xb8""\xb7""\xce"" \xb0""\xa9""\xb4""\xcf""\xb4""\xd9""."},
};
// The Traditional Chinese table. As in Japanese, a second byte may be an ASCII value: the pair
// \xa1 and C recurs throughout, and C is a hex digit, so without the break the two would be read
// as one oversized escape. A second byte may also look like a separator: id 5 has a | after \xb7
// and a { after \xb5, so these texts must not be split at such marks byte by byte. The rows match
// the English table id for id, 30 in all; the compiler does not report one left out.
const Str kStrings1028[] = {
    {3, "\xb5""\xf8""\xb0""T\xb4""\xfa""\xb8""\xd5""\xb5""o\xb2""{\xb3""o\xb3""\xa1""\xb9""q\xb8""\xa3""\xaa""\xba"" DirectX \xaa""\xa9""\xa5""\xbb""\xb9""L\xc2""\xc2""\xa1""B\xa4""\xa3""\xa5""\xbf""\xbd""T\xa9""\xce""\xa4""\xa3""\xa8""\xfc""\xa4""\xe4""\xb4""\xa9""\xa1""C"},
    {4, "\xb5""\xf8""\xb0""T\xb4""\xfa""\xb8""\xd5""\xb5""o\xb2""{\xb3""o\xb3""\xa1""\xb9""q\xb8""\xa3""\xaa""\xba"" DirectX \xaa""\xa9""\xa5""\xbb""\xb8""\xfb""\xc2""\xc2""\xa1""C"},
    {5, "Vharune II \xa6""w\xb8""\xcb""\xb5""{\xa6""\xa1""\xb1""N\xc0""\xcb""\xac""d\xb1""z\xaa""\xba""\xb5""\xf8""\xb0""T\xa8""t\xb2""\xce""\xa1""C\xb4""\xfa""\xb8""\xd5""\xac""\xf9""\xbb""\xdd"" 30 \xac""\xed"",\xb4""\xc1""\xb6""\xa1""\xb5""e\xad""\xb1""\xb7""|\xc5""\xdc""\xb6""\xc2""\xbc""\xc6""\xa6""\xb8""\xa1""C\n\n\xad""Y 30 \xac""\xed""\xab""\xe1""\xa4""\xb4""\xa5""\xbc""\xac""\xdd""\xa8""\xec""\xa1""u\xb5""\xf8""\xb0""T\xb4""\xfa""\xb8""\xd5""\xa7""\xb9""\xa6""\xa8""\xa1""v,\xbd""\xd0""\xad""\xab""\xb7""s\xb6""}\xbe""\xf7"",\xa8""\xc3""\xb1""q\xbf""\xef""\xb6""\xb5""\xbf""\xef""\xb3""\xe6""\xa6""A\xb4""\xfa""\xb8""\xd5""\xa4""@\xa6""\xb8""\xa1""C\n\n\xb4""\xfa""\xb8""\xd5""\xab""e\xbd""\xd0""\xa5""\xfd""\xc3""\xf6""\xb3""\xac""\xbb""\xb7""\xba""\xdd""\xb1""\xb1""\xa8""\xee""\xb3""n\xc5""\xe9""\xa1""C\n"},
    {6, "Vharune II \xa6""w\xb8""\xcb"" - \xb5""\xf8""\xb0""T\xb4""\xfa""\xb8""\xd5"""},
    {7, "\xb5""\xf8""\xb0""T\xb4""\xfa""\xb8""\xd5""\xa7""\xe4""\xa4""\xa3""\xa8""\xec""\xa5""i\xa5""\xce""\xaa""\xba""\xb5""\xf8""\xb0""T\xbc""\xd2""\xa6""\xa1""\xa1""C"},
    {11, "\xb3""o\xb3""\xa1""\xb9""q\xb8""\xa3""\xa5""i\xa5""H\xb0""\xf5""\xa6""\xe6"" Vharune II\xa1""C\n\n\xab""\xd8""\xc4""\xb3""\xaa""\xba""\xb5""\xf8""\xb0""T\xbc""\xd2""\xa6""\xa1"": %s\n\n"},
    {12, "\xb5""\xf8""\xb0""T\xb4""\xfa""\xb8""\xd5""\xa7""\xb9""\xa6""\xa8"""},
    {13, "\xb3""o\xb3""\xa1""\xb9""q\xb8""\xa3""\xb5""L\xaa""k\xb0""\xf5""\xa6""\xe6"" Vharune II!\n\n%s\n\xbd""\xd0""\xa8""\xcc""\xa4""U\xa6""C\xa4""\xe8""\xa6""\xa1""\xa7""\xf3""\xb7""s\xa8""t\xb2""\xce""\xb3""n\xc5""\xe9"":\n\n"},
    {14, "\xb1""z\xaa""\xba"" DirectX \xaa""\xa9""\xa5""\xbb""\xa6""\xfc""\xa5""G\xa4""\xa3""\xa5""\xbf""\xbd""T\xa1""C\xbd""\xd0""\xb5""\xb2""\xa7""\xf4""\xb4""\xfa""\xb8""\xd5""\xa8""\xc3""\xa8""\xcc""\xa4""U\xa6""C\xa4""\xe8""\xa6""\xa1""\xa7""\xf3""\xb7""s\xa8""t\xb2""\xce""\xb3""n\xc5""\xe9"":\n\n%s\n%s\n\n\xa4""\xb4""\xad""n\xc4""~\xc4""\xf2""\xb4""\xfa""\xb8""\xd5""\xb6""\xdc""?\n"},
    {15, "\xb0""\xbb""\xb4""\xfa""\xa8""\xec""\xc2""\xc2""\xaa""\xa9"" DirectX!"},
    {17, "\xbd""\xd0""\xb1""q\xa5""\xaa""\xa4""\xe8""\xb2""M\xb3""\xe6""\xbf""\xef""\xbe""\xdc""\xa4""@\xba""\xd8""\xbc""\xd2""\xa6""\xa1""\xa1""C\xad""Y\xa8""S\xa6""\xb3""\xb1""z\xb7""Q\xad""n\xaa""\xba""\xbc""\xd2""\xa6""\xa1"",\xbd""\xd0""\xa7""\xf3""\xb7""s\xc5""\xe3""\xa5""\xdc""\xa5""d\xc5""X\xb0""\xca""\xb5""{\xa6""\xa1"":\n\n%s\n%s"},
    {18, "\xa6""\xe2""\xb1""m\xa4""\xa3""\xa8""\xac""!"},
    {19, "\xb1""z\xaa""\xba""\xc5""\xe3""\xa5""\xdc""\xbe""\xb9""\xa6""\xe2""\xb1""m\xa4""\xd6""\xa9""\xf3"" 256 \xa6""\xe2""\xa1""C\xb4""\xfa""\xb8""\xd5""\xa6""\xdc""\xa4""\xd6""\xbb""\xdd""\xad""n 256 \xa6""\xe2""\xa1""C\xbd""\xd0""\xa8""\xfa""\xae""\xf8""\xa1""B\xb4""\xa3""\xb0""\xaa""\xa6""\xe2""\xb1""m\xbc""\xc6""\xa1""B\xad""\xab""\xb7""s\xb6""}\xbe""\xf7""\xab""\xe1""\xa6""A\xb4""\xfa""\xb8""\xd5""\xa1""C\xa4""\xb4""\xad""n\xc4""~\xc4""\xf2""\xb6""\xdc""?"},
    {20, "\xb5""\xf8""\xb0""T\xb4""\xfa""\xb8""\xd5""\xb0""\xf5""\xa6""\xe6""\xa4""\xa4"""},
    {21, "\xb5""\xf8""\xb0""T\xb4""\xfa""\xb8""\xd5""\xb0""\xf5""\xa6""\xe6""\xa4""\xa4"",\xbd""\xd0""\xb5""y\xad""\xd4""\xa1""C\n"},
    {22, "\xa5""\xbf""\xa6""b\xc0""\xcb""\xac""d\xb5""w\xc5""\xe9""\xa1""C\n"},
    {23, "\xa5""\xbf""\xa6""b\xb4""\xfa""\xb8""\xd5"" DirectDraw\xa1""C\n"},
    {24, "\xa5""\xbf""\xa6""b\xb4""\xfa""\xb8""\xd5"" Direct3D\xa1""C\n"},
    {25, "\xa5""\xbf""\xa6""b\xb4""\xfa""\xb8""\xd5"" 3dfx Glide\xa1""C\n"},
    {29, "%s\n%s"},
    {30, "\xb5""\xf8""\xb0""T\xb4""\xfa""\xb8""\xd5""\xa4""w\xa6""b\xb0""\xf5""\xa6""\xe6""\xa1""C\xad""Y\xa5""\xfd""\xab""e\xb7""\xed""\xbe""\xf7"",\xbd""\xd0""\xad""\xab""\xb7""s\xb6""}\xbe""\xf7""\xab""\xe1""\xa6""A\xb0""\xf5""\xa6""\xe6""\xa1""C"},
    {31, "\xb5""\xf8""\xb0""T\xb4""\xfa""\xb8""\xd5""\xa4""w\xa6""b\xb0""\xf5""\xa6""\xe6""\xa1""C"},
    {32, "\xa5""\xfd""\xab""e\xaa""\xba""\xb5""\xf8""\xb0""T\xb4""\xfa""\xb8""\xd5""\xb7""\xed""\xbe""\xf7""\xa4""F\xa1""C"},
    {33, "\xa5""\xfd""\xab""e\xaa""\xba""\xb4""\xfa""\xb8""\xd5""\xa6""b\xa4""U\xa6""C\xbc""\xd2""\xa6""\xa1""\xb7""\xed""\xbe""\xf7""\xa1""C\xbd""\xd0""\xbd""T\xbb""{\xa4""U\xa6""C\xbb""\xa1""\xa9""\xfa"":\n%s\n%s\n\xb1""z\xa5""i\xa5""H\xa4""\xc4""\xbf""\xef""\xbc""\xd2""\xa6""\xa1""\xa6""A\xb4""\xfa""\xb8""\xd5""\xa4""@\xa6""\xb8"",\xa9""\xce""\xa4""\xa3""\xb4""\xfa""\xb8""\xd5""\xb3""o\xa8""\xc7""\xbc""\xd2""\xa6""\xa1""\xc4""~\xc4""\xf2""\xa1""C"},
    {34, "Windows 95\xa1""B98 \xa9""\xce"" 2000:\n1) \xa6""w\xb8""\xcb"" DirectX 6.1a \xa9""\xce""\xa7""\xf3""\xb7""s\xaa""\xa9""\xa5""\xbb""\xa1""C\n2) \xa6""w\xb8""\xcb""\xb3""\xcc""\xb7""s\xaa""\xba""\xc5""\xe3""\xa5""\xdc""\xa5""d\xc5""X\xb0""\xca""\xb5""{\xa6""\xa1""\xa1""C\n"},
    {35, "Windows NT4:\n1) \xa6""w\xb8""\xcb""\xb3""\xcc""\xb7""s\xaa""\xba"" Service Pack\xa1""C\n2) \xa6""w\xb8""\xcb""\xb3""\xcc""\xb7""s\xaa""\xba""\xc5""\xe3""\xa5""\xdc""\xa5""d\xc5""X\xb0""\xca""\xb5""{\xa6""\xa1""\xa1""C\n"},
    {36, "\xa6""w\xb8""\xcb""\xab""\xe1""\xbd""\xd0""\xad""\xab""\xb7""s\xb6""}\xbe""\xf7"",\xa8""\xc3""\xb1""q\xbf""\xef""\xb6""\xb5""\xa6""A\xb0""\xf5""\xa6""\xe6""\xa4""@\xa6""\xb8""\xb5""\xf8""\xb0""T\xb4""\xfa""\xb8""\xd5""\xa1""C\n "},
    {37, "\xa5""i\xa5""\xce""\xaa""\xba""\xb5""\xf8""\xb0""T\xbc""\xd2""\xa6""\xa1"""},
    {38, "\xa7""\xe4""\xa4""\xa3""\xa8""\xec""\xb5""\xf8""\xb0""T\xbc""\xd2""\xa6""\xa1""!"},
    {39, "\n\xab""\xf6""\xa1""u\xb2""\xa4""\xb9""L\xb4""\xfa""\xb8""\xd5""\xa1""v\xa5""i\xaa""\xbd""\xb1""\xb5""\xbf""\xef""\xbe""\xdc""\xb5""\xf8""\xb0""T\xbc""\xd2""\xa6""\xa1""\xa1""C"},
};

// The words on the dialogs' buttons and check boxes in one language. MakeTemplates sets them into
// the layouts, so a layout is written once and not nine times. The initialisers in kLabels go by
// position and seven of the eight members have the same type, so words given in another order
// still compile and show up only as a wrong caption on screen.
struct Labels {
  // The key under which Templates files the row's dialogs. It has to equal the language's id in
  // kLanguages, or the dialogs and the messages of one language would not be found under one
  // number.
  u32 language;
  // Dialog 101 shows run, skip and cancel side by side. The & marks the next letter as the
  // keyboard shortcut, so the three should mark different letters: in Italian, run has the A and
  // cancel marks its n, as A&nnulla.
  const char* run;
  const char* skip;
  const char* cancel;
  // Used on two dialogs, 102 and 105, so its wording has to suit both; 101 starts with run
  // instead.
  const char* ok;
  // This label and the next two caption the check boxes of dialog 105, each 83 units wide, which a
  // longer translation has to fit.
  const char* testDDraw;
  const char* testD3D;
  const char* testGlide;
};

// One row for each language that has a string table, filed by language id and not by position. The
// bytes follow the code page of the row's language, and the breaks after hex escapes are needed
// here too: without one, the German skip label would contain \xfcbe. The Japanese, Korean and
// Chinese labels give the shortcut as a Latin letter in brackets, such as (&R). The & is 0x26,
// below the range of second bytes in those code pages, so it cannot be taken for half of a
// character.
const Labels kLabels[] = {
    {1033, "&Run Test", "&Skip Test", "&Cancel", "&OK", "Test DirectDraw", "Test Direct3D", "Test Glide"},
    {1031, "Test &starten", "Test &\xfc""berspringen", "&Abbrechen", "&OK", "DirectDraw testen", "Direct3D testen", "Glide testen"},
    {1034, "&Iniciar prueba", "&Saltar prueba", "&Cancelar", "&Aceptar", "Probar DirectDraw", "Probar Direct3D", "Probar Glide"},
    {1036, "&Lancer le test", "&Passer le test", "&Annuler", "&OK", "Tester DirectDraw", "Tester Direct3D", "Tester Glide"},
    {1040, "&Avvia test", "&Salta test", "A&nnulla", "&OK", "Prova DirectDraw", "Prova Direct3D", "Prova Glide"},
    {1045, "&Uruchom test", "&Pomi\xf1"" test", "&Anuluj", "&OK", "Testuj DirectDraw", "Testuj Direct3D", "Testuj Glide"},
    {1041, "\x83""e\x83""X\x83""g\x8a""J\x8e""n(&R)", "\x83""e\x83""X\x83""g\x82""\xf0""\x94""\xf2""\x82""\xce""\x82""\xb7""(&S)", "\x83""L\x83""\x83""\x83""\x93""\x83""Z\x83""\x8b""(&C)", "OK(&O)", "DirectDraw \x82""\xf0""\x83""e\x83""X\x83""g", "Direct3D \x82""\xf0""\x83""e\x83""X\x83""g", "Glide \x82""\xf0""\x83""e\x83""X\x83""g"},
    {1042, "\xc5""\xd7""\xbd""\xba""\xc6""\xae"" \xbd""\xc7""\xc7""\xe0""(&R)", "\xc5""\xd7""\xbd""\xba""\xc6""\xae"" \xb0""\xc7""\xb3""\xca""\xb6""\xd9""\xb1""\xe2""(&S)", "\xc3""\xeb""\xbc""\xd2""(&C)", "\xc8""\xae""\xc0""\xce""(&O)", "DirectDraw \xc5""\xd7""\xbd""\xba""\xc6""\xae""", "Direct3D \xc5""\xd7""\xbd""\xba""\xc6""\xae""", "Glide \xc5""\xd7""\xbd""\xba""\xc6""\xae"""},
    {1028, "\xb0""\xf5""\xa6""\xe6""\xb4""\xfa""\xb8""\xd5""(&R)", "\xb2""\xa4""\xb9""L\xb4""\xfa""\xb8""\xd5""(&S)", "\xa8""\xfa""\xae""\xf8""(&C)", "\xbd""T\xa9""w(&O)", "\xb4""\xfa""\xb8""\xd5"" DirectDraw", "\xb4""\xfa""\xb8""\xd5"" Direct3D", "\xb4""\xfa""\xb8""\xd5"" Glide"},
};

// Ties a language id to its string table. The tables are separate arrays whose lengths need not
// agree, so each is held as a pointer and a row count; they have no closing row to stop at.
struct Language {
  // A Windows language identifier in decimal, such as 1033 for US English or 1031 for German. It
  // is compared whole, so a regional variant such as 2057, British English, matches no row.
  u32 id;
  const Str* strings;
  // The number of rows, and the limit of the inner loop in VidTestFindString. Too large a value
  // would make that loop read past the array, so it is computed by VQ_LANG and not typed in.
  size_t count;
};

// Builds a kLanguages row from the number alone: VQ_LANG(1033) becomes {1033, kStrings1033,
// sizeof(kStrings1033) / sizeof(kStrings1033[0])}, with 30 as the count. The ## pastes the digits
// on to the name, so the argument has to be the literal number and the array has to be called
// kStrings plus that number. The division works because it names the array itself; done on the
// strings pointer of a Language it would start from a pointer's size. A row added to a table is
// counted without further change.
#define VQ_LANG(id) {id, kStrings##id, sizeof(kStrings##id) / sizeof(kStrings##id[0])}
// The tables VidTestFindString can reach; a kStrings array that is not entered here is never
// searched. A new language needs four things: its table, its row in kLabels, its entry here and
// its id in VidTestResourceLanguages. Nothing checks them against each other. With the label row
// alone, for example, its dialogs would be found while each of its texts came back null.
const Language kLanguages[] = {VQ_LANG(1033), VQ_LANG(1031), VQ_LANG(1034), VQ_LANG(1036), VQ_LANG(1040),
                               VQ_LANG(1045), VQ_LANG(1041), VQ_LANG(1042), VQ_LANG(1028)};
#undef VQ_LANG

// Lays out the four dialogs, 101, 102, 104 and 105, with the labels of one language; positions and
// control ids do not depend on the language. The control ids are an agreement with the code that
// shows the dialogs and with the scripted answers: an answer for 101 is one of the buttons 1, 4
// and 2, and one for 102 is a radio button's id. Ids 1 and 2 are the numbers Windows gives to OK
// and Cancel.
std::vector<VidTestTemplate> MakeTemplates(const Labels& l) {
  // The four numbers after a label read as left, top, width and height, in the units of the
  // dialog's size. In 101 the buttons start at 56, 122 and 188, are 49 wide and so stand 17 apart;
  // the text above ends at 7 + 94 = 101, five units above their top at 106. In 102 the radio
  // buttons go down in steps of 34, from 19 to 155, and their ids do not rise in that order: 1006,
  // 1009, 1007, 1010, 1008. Code that fills them from top to bottom must use this sequence and not
  // count upwards.
  return {
      {101, 300, 130,
       {{1, VT_DEFPUSH, l.run, 56, 106, 49, 17},
        {4, VT_PUSH, l.skip, 122, 106, 49, 17},
        {2, VT_PUSH, l.cancel, 188, 106, 49, 17},
        {1000, VT_STATIC, "", 7, 7, 286, 94}}},
      {102, 300, 220,
       {{1, VT_DEFPUSH, l.ok, 59, 203, 50, 14},
        {1021, VT_GROUP, "", 0, 7, 123, 189},
        {1006, VT_RADIO, "", 8, 19, 109, 33},
        {1009, VT_RADIO, "", 8, 53, 109, 33},
        {1007, VT_RADIO, "", 8, 87, 109, 33},
        {1010, VT_RADIO, "", 8, 121, 109, 33},
        {1008, VT_RADIO, "", 8, 155, 109, 33},
        {1011, VT_STATIC, "", 130, 57, 170, 160},
        {1012, VT_STATIC, "", 130, 0, 170, 51}}},
      {104, 300, 120, {{1016, VT_STATIC_BORDER, "", 26, 16, 243, 89}}},
      {105, 300, 184,
       {{1, VT_DEFPUSH, l.ok, 125, 163, 50, 14},
        {1017, VT_CHECK, l.testDDraw, 20, 144, 83, 10},
        {1018, VT_CHECK, l.testD3D, 111, 144, 83, 10},
        {1019, VT_CHECK, l.testGlide, 202, 144, 83, 10},
        {1020, VT_STATIC, "", 20, 6, 255, 122}}},
  };
}

// The dialogs of the nine languages, keyed by language id, all built at the first call; later
// calls answer the same map. VidTestFindTemplate hands out pointers into it, so it must not change
// once built: adding to a language's vector or assigning it anew could leave such a pointer
// dangling. The const reference holds callers to that.
const std::map<u32, std::vector<VidTestTemplate>>& Templates() {
  // A static inside a function is initialised once even when two threads arrive together, the
  // later one waiting until it is done. Filling the map inside the lambda makes the filling part
  // of that step, so no thread sees a map with only some languages in it; the progress window runs
  // on a thread of its own. The map is never deleted and so outlives the destructors of other
  // statics at exit.
  static const auto* all = [] {
    auto* m = new std::map<u32, std::vector<VidTestTemplate>>;
    // The index makes the language's entry and the assignment fills it. Two label rows with the
    // same language id would raise no error: the dialogs of the later row would replace those of
    // the earlier one.
    for (const Labels& l : kLabels) (*m)[l.language] = MakeTemplates(l);
    return m;
  }();
  return *all;
}

}  // namespace

// Finds a dialog in two steps, the map for the language and then a walk along its templates. The
// answer points into the map, stays valid until the program ends and is not the caller's to free.
// For (1031, 104) it is the German progress window; (1031, 103) and (2057, 104) both give null,
// the first for the dialog and the second for the language. English is not tried in place of an
// unknown language: a caller that wants it has to ask again with 1033.
const VidTestTemplate* VidTestFindTemplate(u32 languageId, i32 id) {
  auto it = Templates().find(languageId);
  // Has to come before it->second is used, since reading through the end iterator is undefined.
  // The lookup uses find because [] would add an empty entry for an unknown language, and a const
  // map does not offer it.
  if (it == Templates().end()) return nullptr;
  // Taken by reference because its address is returned: with a copy, the caller would get a
  // pointer to a loop variable that no longer exists.
  for (const VidTestTemplate& t : it->second)
    if (t.id == id) return &t;
  return nullptr;
}

// Finds a text by language and id with two plain walks, over the languages and then over the rows
// of the matching one. (1031, 12) passes the English entry, enters the German table and stops at
// its seventh row, 'Videotest beendet'; (1031, 16) reads all 30 rows and gives null. The pointer
// is to a string literal, so it is valid as long as the program runs and must not be freed or
// written to. A format comes back with its %s still in it.
const char* VidTestFindString(u32 languageId, i32 id) {
  for (const Language& lang : kLanguages) {
    // Passes over the other languages unread, so a text never comes from a language that was not
    // asked for, in a code page the caller does not expect.
    if (lang.id != languageId) continue;
    // Runs to the count of this table. When the id is not in it the outer loop goes on, but the
    // ids in kLanguages are all different, so no second table is entered.
    for (size_t i = 0; i < lang.count; ++i)
      if (lang.strings[i].id == id) return lang.strings[i].text;
  }
  // Reached both for an unknown language and for a known one without the id; the caller cannot
  // tell the two apart. Null is the sign that a text is missing, on which a caller can turn to the
  // English table, the order VidTestLoadString is declared to follow. It has to be tested before
  // the text is copied or printed.
  return nullptr;
}

// Lists the languages the tables cover. The list is written out by hand and not derived from
// kLanguages or kLabels, whose rows stand in another order with English first, so it has to be
// kept in step with them. An id left out here would still be found by the two lookups above, while
// one added here alone would give null for each dialog and each text.
const std::vector<u32>& VidTestResourceLanguages() {
  // In rising order, from 1028 to 1045, so the first entry is not English; a caller that needs a
  // default should name 1033 and not take the front. The vector is made at the first call and
  // kept, so the reference returned is good until the statics are destroyed at exit.
  static const std::vector<u32> ids = {1028, 1031, 1033, 1034, 1036, 1040, 1041, 1042, 1045};
  return ids;
}
