# The shots of the evaluation set, read by make-shots. Each shot starts its own X server; the
# documents, pages and files it shows are made first, in the home of the shot user.
# shellcheck shell=bash

docs="$home/Documents"
lo_profile="$work/lo-convert"

prepare() {
  rm -rf "$docs" "$home/pages" "$home/notes" "$home/rezepte" "$home/projects" "$home/data" "$home/Downloads" "$home/scripts"
  mkdir -p "$docs/src" "$home/pages" "$home/notes" "$home/rezepte" "$home/projects/thesis" "$home/data" \
    "$home/Downloads" "$home/scripts" "$home/.config/libreoffice/4/user"
  writer_doc() { # NAME TITLE PARAGRAPHS...
    local name=$1 title=$2; shift 2
    { printf '<html><head><meta charset="utf-8"></head><body><h1>%s</h1>\n' "$title"
      local n=0
      for p in "$@"; do
        n=$((n + 1))
        if [ $n -eq 3 ]; then printf '<h2>%s</h2>\n' "$p"; else printf '<p>%s</p>\n' "$p"; fi
      done
      printf '</body></html>\n'; } > "$docs/src/$name.html"
  }
  writer_doc supplier-onboarding "Supplier Onboarding Checklist" \
    "Every new supplier passes these steps before the first order is placed. The purchasing team keeps the signed copies." \
    "Ask for the company registration, the tax number and a contact for invoices. Check the bank details by phone, never by e-mail." \
    "Quality and delivery" \
    "Agree on delivery windows, packaging and the person who signs for goods at the loading dock." \
    "Samples are tested by the lab within ten working days; the result is filed with the contract."
  writer_doc board-minutes "Minutes of the Board Meeting" \
    "Present: the chair, the treasurer, four members of the board and the director of the museum." \
    "The treasurer presented the accounts for the autumn term. Ticket sales rose by eight percent, while heating costs doubled." \
    "Decisions" \
    "The board approved the new opening hours for the winter season and asked the director to find a second sponsor." \
    "The next meeting will discuss the loan of the Dutch paintings to the city gallery."
  writer_doc mitgliederversammlung "Protokoll der Mitgliederversammlung" \
    "Anwesend waren 42 Mitglieder des Vereins sowie zwei Gäste aus dem Nachbarort. Die Versammlung war beschlussfähig." \
    "Der Kassenwart erläuterte den Jahresabschluss. Die Einnahmen aus dem Sommerfest deckten die Kosten für das neue Vereinsheim." \
    "Wahlen und Anträge" \
    "Frau Keller wurde einstimmig zur neuen Vorsitzenden gewählt. Der Antrag auf eine Beitragserhöhung wurde vertagt." \
    "Die nächste Versammlung findet im Frühjahr im Gemeindesaal statt."
  writer_doc reunion-chantier "Compte rendu de la réunion de chantier" \
    "Étaient présents : le maître d’ouvrage, l’architecte, le conducteur de travaux et l’entreprise de plomberie." \
    "Le gros œuvre est terminé au deuxième étage. Les menuiseries extérieures seront livrées la semaine prochaine." \
    "Points à suivre" \
    "L’entreprise d’électricité doit transmettre les plans de réservation avant vendredi." \
    "La prochaine réunion aura lieu sur place, dans le bungalow de chantier."
  writer_doc coastal-erosion "Grant Application: Coastal Erosion Study" \
    "We ask for funding to measure how fast the cliffs north of the harbour retreat, using drone surveys twice a year." \
    "The study runs for three years and trains two local students in mapping and data analysis." \
    "Budget summary" \
    "Most of the money pays for the survey flights, the ground markers and the students' travel." \
    "Results will be shared with the council and published as open data."
  writer_doc heizungswartung "Anleitung zur Heizungswartung" \
    "Vor jeder Wartung die Anlage ausschalten und mindestens eine Stunde abkühlen lassen." \
    "Den Wasserdruck am Manometer prüfen. Er sollte im kalten Zustand zwischen 1,5 und 2 bar liegen." \
    "Filter reinigen" \
    "Den Schmutzfänger vor der Pumpe abschrauben, ausspülen und mit einer neuen Dichtung wieder einsetzen." \
    "Nach der Wartung die Anlage entlüften und den Druck erneut prüfen."
  writer_doc library-report "Annual Report 2025 – Community Library" \
    "The library lent more than 61,000 books and welcomed twelve new reading groups this year." \
    "Our volunteers ran homework clubs on four afternoons a week and a language café on Saturdays." \
    "Looking ahead" \
    "Next year we plan to open a small repair corner and extend the children's section." \
    "We thank every donor, volunteer and reader who made this year possible."
  writer_doc kaffeemaschine "Bedienungsanleitung Kaffeemaschine" \
    "Lesen Sie diese Anleitung vor dem ersten Gebrauch sorgfältig durch und bewahren Sie sie auf." \
    "Füllen Sie den Wassertank nur mit kaltem, frischem Wasser. Verwenden Sie kein Mineralwasser." \
    "Entkalken" \
    "Wenn die Kontrollleuchte blinkt, muss das Gerät entkalkt werden. Das dauert etwa zwanzig Minuten." \
    "Reinigen Sie die Brühgruppe einmal pro Woche unter fließendem Wasser."
  writer_doc guide-arrivant "Guide du nouvel arrivant" \
    "Bienvenue dans l’équipe ! Ce guide rassemble ce qu’il faut savoir pour votre première semaine." \
    "Votre badge vous attend à l’accueil. La cantine est ouverte de midi à quatorze heures." \
    "Vos premiers jours" \
    "Votre responsable vous présentera l’équipe et vos premiers dossiers le lundi matin." \
    "Pour toute question, écrivez au service des ressources humaines."
  writer_doc urban-birds "Field Guide to Urban Birds" \
    "City parks, rooftops and railway sidings are home to more bird species than most people expect." \
    "This guide covers forty common species, with notes on their calls, nests and feeding habits." \
    "How to use this guide" \
    "Each page shows the bird in spring and in winter plumage, with a map of where it is seen in town." \
    "Record what you see in the notebook pages at the back."
  writer_doc soil-microbes "Research Proposal: Soil Microbes in Orchard Rows" \
    "We propose to compare the microbial life of soil under grass strips and under bare rows in three apple orchards." \
    "Samples will be taken each month and sequenced at the university laboratory." \
    "Expected outcomes" \
    "Growers will learn whether grass strips improve soil health without lowering the harvest." \
    "The data and the sampling protocol will be made public."

  calc_doc() { # NAME TITLE HEADER ROWS... (cells split by ;)
    local name=$1 title=$2 header=$3; shift 3
    { printf '<html><head><meta charset="utf-8"></head><body><h1>%s</h1><table>\n<tr>' "$title"
      IFS=';' read -ra cells <<< "$header"; for c in "${cells[@]}"; do printf '<th>%s</th>' "$c"; done
      printf '</tr>\n'
      for r in "$@"; do
        printf '<tr>'; IFS=';' read -ra cells <<< "$r"; for c in "${cells[@]}"; do printf '<td>%s</td>' "$c"; done; printf '</tr>\n'
      done
      printf '</table></body></html>\n'; } > "$docs/src/$name.calc.html"
  }
  calc_doc household-budget "Household Budget 2026" "Category;January;February;March;Total" \
    "Rent;1150;1150;1150;3450" "Groceries;412;389;450;1251" "Electricity;96;104;88;288" "Transport;120;95;130;345" \
    "Insurance;64;64;64;192" "Savings;300;300;250;850"
  calc_doc inventur "Inventur Lager Nord" "Artikel;Menge;Einzelpreis;Lagerort" \
    "Schrauben M6;1200;0,08;Regal A3" "Dübel 8 mm;850;0,05;Regal A4" "Kabelbinder;3000;0,02;Regal B1" \
    "Akkuschrauber;14;89,90;Schrank 2" "Schutzbrillen;40;6,50;Regal C2"
  calc_doc conges "Planning des congés d’été" "Nom;Début;Fin;Jours" \
    "Martin;07/07;18/07;10" "Dubois;21/07;08/08;15" "Lefèvre;04/08;15/08;10" "Moreau;11/08;29/08;15"
  calc_doc marathon "Marathon Training Log" "Week;Distance (km);Long run;Pace;Notes" \
    "1;32;14;5:45;easy start" "2;36;16;5:40;hills on Thursday" "3;41;18;5:38;felt strong" "4;30;12;5:50;recovery week"
  printf 'Conference Room Bookings\nRoom;Date;From;To;Booked by\nHarbour;12 Jan;09:00;10:30;Finance team\nAtlas;12 Jan;11:00;12:00;Interview\nHarbour;13 Jan;14:00;16:00;Product review\nGarden;14 Jan;10:00;11:00;Onboarding\n' \
    > "$docs/room-bookings.csv"

  impress_doc() { # NAME TITLE BULLETS...
    local name=$1 title=$2; shift 2
    { cat <<XML
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
<office:automatic-styles>
<style:style style:name="T" style:family="paragraph"><style:text-properties fo:font-size="40pt" fo:font-weight="bold"/></style:style>
<style:style style:name="B" style:family="paragraph"><style:text-properties fo:font-size="24pt"/></style:style>
</office:automatic-styles>
<office:body><office:presentation>
<draw:page draw:name="Slide 1">
<draw:frame presentation:class="title" svg:x="1.5cm" svg:y="1.2cm" svg:width="25cm" svg:height="3cm"><draw:text-box><text:p text:style-name="T">$title</text:p></draw:text-box></draw:frame>
<draw:frame presentation:class="outline" svg:x="1.5cm" svg:y="5cm" svg:width="25cm" svg:height="12cm"><draw:text-box>
XML
      for b in "$@"; do printf '<text:p text:style-name="B">• %s</text:p>\n' "$b"; done
      printf '</draw:text-box></draw:frame>\n</draw:page>\n</office:presentation></office:body></office:document>\n'; } > "$docs/$name.fodp"
  }
  impress_doc product-roadmap "Product Roadmap 2027" "Offline mode for the field app" "Shared calendars for teams" \
    "Faster search across all projects" "New pricing for schools"
  impress_doc communication "Stratégie de communication" "Clarifier notre message principal" \
    "Une lettre d’information par mois" "Plus de vidéos courtes" "Mesurer ce qui fonctionne"
  impress_doc datenanalyse "Einführung in die Datenanalyse" "Daten sammeln und bereinigen" \
    "Tabellen und Diagramme lesen" "Mittelwert, Median und Streuung" "Übung mit echten Verkaufszahlen"
  impress_doc volunteers "Volunteer Training Session" "Welcome and safety briefing" \
    "How the food bank runs on a Saturday" "Working the front desk" "Questions and tea"

  # Writer documents and their PDFs, and Calc sheets, made by LibreOffice itself.
  local writer_sources=()
  for f in "$docs"/src/*.html; do case $f in *.calc.html) ;; *) writer_sources+=("$f") ;; esac; done
  soffice -env:UserInstallation="file://$lo_profile" --headless --convert-to odt --outdir "$docs" "${writer_sources[@]}" >/dev/null 2>&1 || true
  (cd "$docs/src" && for f in ./*.calc.html; do
     soffice -env:UserInstallation="file://$lo_profile" --headless --infilter="HTML (StarCalc)" --convert-to ods --outdir "$docs/src/ods" "$f" >/dev/null 2>&1 || true
   done)
  for f in "$docs"/src/ods/*.calc.ods; do b=$(basename "$f" .calc.ods); mv "$f" "$docs/$b.ods"; done
  mkdir -p "$docs/pdf"
  soffice -env:UserInstallation="file://$lo_profile" --headless --convert-to pdf --outdir "$docs/pdf" \
    "$docs/library-report.odt" "$docs/kaffeemaschine.odt" "$docs/guide-arrivant.odt" "$docs/urban-birds.odt" \
    "$docs/soil-microbes.odt" >/dev/null 2>&1 || true
  mv "$docs/pdf/library-report.pdf" "$docs/Annual Report 2025.pdf"; mv "$docs/pdf/kaffeemaschine.pdf" "$docs/Anleitung KM-240.pdf"
  mv "$docs/pdf/guide-arrivant.pdf" "$docs/guide_arrivant_v3.pdf"; mv "$docs/pdf/urban-birds.pdf" "$docs/urban-birds-draft.pdf"
  mv "$docs/pdf/soil-microbes.pdf" "$docs/proposal-final.pdf"

  cat > "$home/.config/libreoffice/4/user/registrymodifications.xcu" <<'XCU'
<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="ShowTipOfTheDay" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="FirstRun" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Setup/Office"><prop oor:name="ooSetupInstCompleted" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Setup/Product"><prop oor:name="ooSetupLastVersion" oor:op="fuse"><value>7.4</value></prop></item>
</oor:items>
XCU

  # Text files for Mousepad and the terminal.
  printf 'Spring Garden Plan\n\nBeds by the fence: tomatoes, basil and two rows of beans.\nSow carrots and radishes in March, under fleece if nights are cold.\nMove the compost bin behind the shed.\nBuy: seed potatoes, netting, a new hose.\n' > "$home/notes/garden-plan.txt"
  printf '# Release Checklist for Version 4.2\n\n- [ ] Update the changelog and the version number\n- [ ] Run the full test suite on every platform\n- [ ] Build the installers and sign them\n- [ ] Write the announcement for the blog\n- [ ] Tag the release and upload the files\n' > "$home/notes/release-checklist.md"
  printf 'Einkaufsliste für das Sommerfest\n\n20 kg Grillkohle\n60 Würstchen, 30 vegetarisch\nBrötchen beim Bäcker Huber bestellen\nGetränke: Apfelschorle, Wasser, Bier\nServietten und Pappteller\n' > "$home/notes/einkaufsliste.txt"
  printf 'Recette de la tarte aux pommes\n\nPréparation : 30 minutes. Cuisson : 40 minutes.\n\n1. Étaler la pâte brisée dans un moule beurré.\n2. Éplucher six pommes et les couper en fines lamelles.\n3. Disposer les pommes en rosace, saupoudrer de sucre.\n4. Enfourner à 200 degrés jusqu’à ce que les bords soient dorés.\n' > "$home/notes/recette-tarte.txt"
  cat > "$home/scripts/invoice_export.py" <<'PY'
"""Export the month's invoices as one CSV file for the accountant."""
import csv
import sys
from datetime import date


def export_invoices(rows, path):
    with open(path, "w", newline="") as out:
        writer = csv.writer(out)
        writer.writerow(["number", "customer", "amount", "due"])
        for row in rows:
            writer.writerow([row.number, row.customer, row.amount, row.due])


if __name__ == "__main__":
    export_invoices([], sys.argv[1] if len(sys.argv) > 1 else f"invoices-{date.today()}.csv")
PY
  printf 'Reisekosten März – Messe Hannover\n\nZugfahrt Hamburg–Hannover, 2. Klasse: 49,90 €\nHotel Am Kröpcke, zwei Nächte: 238,00 €\nTaxi zum Messegelände: 18,50 €\nAbendessen mit Kunden (Beleg folgt)\n' > "$home/notes/reisekosten-notizen.txt"
  printf 'Shopping list for Saturday\n- oat milk\n- two lemons\n- rye bread\n- coffee beans\n- batteries (AA)\n- birthday card for Tom\n' > "$home/notes/shopping-list.txt"
  printf 'Apfelkuchen vom Blech\n\nZutaten:\n250 g Butter\n250 g Zucker\n4 Eier\n500 g Mehl\n1 Päckchen Backpulver\n1,5 kg säuerliche Äpfel\n\nDen Teig auf das Blech streichen und die Äpfel darauf verteilen.\n' > "$home/rezepte/apfelkuchen.txt"
  printf 'Liste des invités pour samedi\nClaire et Julien\nMamie Jeanne\nLes voisins du troisième\nSophie, Karim et les enfants\n' > "$home/notes/liste-invites.txt"
  for f in introduction.tex methods.tex results.tex discussion.tex references.bib figures-draft.pdf; do
    head -c $((RANDOM % 9000 + 500)) /dev/urandom > "$home/projects/thesis/$f"
  done
  printf 'name,colour\n' > "$home/data/inventory.csv"
  for i in $(seq 40); do echo "$(shuf -n1 -e chair table lamp shelf desk sofa),$(shuf -n1 -e oak white black)"; done >> "$home/data/inventory.csv"
  printf 'import sys\nprint("Weather report for Lisbon")\nprint("=" * 26)\nfor d, t, s in [("Mon", 19, "sunny"), ("Tue", 17, "cloudy"), ("Wed", 16, "rain"), ("Thu", 18, "sunny")]:\n    print(f"{d}  {t:>3} C  {s}")\n' > "$home/scripts/weather_report.py"
  mkdir -p "$home/Downloads/holiday-photos" "$home/Downloads/tax-2025"
  head -c 5000000 /dev/zero > "$home/Downloads/holiday-photos/IMG_0001.jpg"; head -c 800000 /dev/zero > "$home/Downloads/tax-2025/receipts.zip"
  head -c 2000000 /dev/zero > "$home/Downloads/debian-12-netinst.iso"
  (cd "$home/projects" && rm -rf invoice-tool && mkdir invoice-tool && cd invoice-tool && git init -q -b main &&
    git config user.name "Ada Lind" && git config user.email ada@example.org &&
    echo "# invoice tool" > README.md && git add . && git commit -qm "Start the invoice tool" &&
    echo "rows" > export.py && git add . && git commit -qm "Export invoices as CSV" &&
    echo "due" >> export.py && git commit -qam "Add due dates to the export" &&
    echo "todo" > NOTES.md)
  cat > "$home/.bashrc" <<'RC'
PS1='\[\e[1;32m\]\u@thinkpad\[\e[0m\]:\[\e[1;34m\]\w\[\e[0m\]\$ '
alias ls='ls --color=auto'
cd ~
RC

  # Web pages for Chromium.
  page() { # NAME LANG BODY (the page's own CSS comes first)
    printf '<!doctype html><html lang="%s"><head><meta charset="utf-8"><meta name="color-scheme" content="light dark"><style>%s</style></head><body>%s</body></html>\n' "$2" "$3" "$4" > "$home/pages/$1.html"
  }
  local base='body{font-family:"DejaVu Sans",sans-serif;margin:0;line-height:1.5} main{max-width:760px;margin:0 auto;padding:24px} nav{padding:10px 24px;border-bottom:1px solid #8884} nav a{margin-right:18px;text-decoration:none;color:inherit} .by{display:flex;align-items:center;gap:10px;color:#777;font-size:14px} .av{width:36px;height:36px;border-radius:50%;background:#c86;display:inline-block;color:#fff;text-align:center;line-height:36px;font-weight:bold} @media (prefers-color-scheme: dark){body{background:#181a1b;color:#ddd}}'
  page tide-pools en "$base" '<nav><b>Coastline Weekly</b> &nbsp; <a>Home</a><a>News</a><a>Science</a><a>Travel</a><a>Subscribe</a></nav><main><h1>How Tide Pools Survive the Winter</h1><div class="by"><span class="av">MR</span>By Maya Reyes · 8 min read · Updated 14:32</div><p>When storms roll in, the small pools between the rocks become some of the harshest places on the coast. Yet anemones, crabs and sea snails come through the cold months in surprising numbers.</p><p>Researchers who counted the same pools every month for six years found that the key is shelter: a crack in the rock or a mat of seaweed can keep the water several degrees warmer.</p></main>'
  page backup-docs en "$base"'.side{position:fixed;left:0;top:0;bottom:0;width:220px;padding:20px;border-right:1px solid #8884;font-size:14px} .side div{margin:8px 0} main{margin-left:260px}' '<div class="side"><b>Docs</b><div>Getting started</div><div>Installation</div><div>Backups</div><div>Restoring files</div><div>Command reference</div><div>FAQ</div></div><main><h1>Configuring Backup Schedules</h1><p>Backups run every night at the time you choose. You can keep daily copies for a week and weekly copies for a year.</p><h2>Choosing what to back up</h2><p>Add folders in the settings file under <code>paths</code>. Hidden files are included unless you exclude them.</p><pre>schedule: "02:30"\nkeep_daily: 7\nkeep_weekly: 52</pre></main>'
  page schwarzwald de "$base"'header{background:#2f6b3a;color:#fff;padding:40px 24px} header h1{margin:0;font-size:40px}' '<nav><b>Wanderfreunde</b> &nbsp; <a>Start</a><a>Touren</a><a>Karten</a><a>Kontakt</a></nav><header><h1>Wanderwege im Schwarzwald</h1><div>Die schönsten Touren für Familien und Genießer</div></header><main><p>Zwischen Feldberg und Titisee führen gut markierte Wege durch Wälder, über Wiesen und an klaren Bächen entlang.</p><p>Für die meisten Touren reichen feste Schuhe und etwas Proviant. Einkehrmöglichkeiten gibt es unterwegs in vielen Hütten.</p></main>'
  page marches-noel fr "$base" '<nav><b>Le Petit Voyageur</b> &nbsp; <a>Accueil</a><a>Destinations</a><a>Week-ends</a><a>Newsletter</a></nav><main><h1>Les marchés de Noël en Alsace</h1><div class="by"><span class="av">CL</span>Par Camille Laurent · 5 min de lecture</div><p>De Strasbourg à Colmar, les villes alsaciennes s’illuminent dès la fin novembre. Chalets en bois, vin chaud et bredele attirent chaque année des milliers de visiteurs.</p><p>Pour éviter la foule, venez en semaine et le matin.</p></main>'
  page order en "$base"'table{border-collapse:collapse;width:100%} td,th{border-bottom:1px solid #8884;padding:8px;text-align:left}' '<nav><b>ShopDesk</b> &nbsp; <a>Orders</a><a>Customers</a><a>Products</a><a>Reports</a><span style="float:right">Signed in as Lena</span></nav><main><h1>Order 48213 – Shipping Details</h1><p>Placed on 3 December by Jonas Berger. Paid by card.</p><table><tr><th>Item</th><th>Qty</th><th>Price</th></tr><tr><td>Ceramic mug, sage green</td><td>2</td><td>18.00</td></tr><tr><td>Linen tea towel</td><td>3</td><td>27.00</td></tr></table><p>Ships from the Leipzig warehouse by parcel post.</p></main>'
  page rust-errors en "$base"'code,pre{font-family:"DejaVu Sans Mono",monospace}' '<nav><b>field notes</b> &nbsp; <a>posts</a><a>about</a><a>rss</a></nav><main><h1>Notes on Rust Error Handling</h1><div class="by">Posted in programming · 12 minutes</div><p>After a year of writing services in Rust, these are the habits that made our error handling easier to read and to debug.</p><pre>fn load(path: &amp;Path) -&gt; Result&lt;Config, Error&gt; {\n    let text = fs::read_to_string(path)?;\n    Ok(toml::from_str(&amp;text)?)\n}</pre><p>Keep one error type per library and convert at the edges.</p></main>'
  page eisenbahn de "$base"'.toc{border:1px solid #8884;padding:10px 16px;display:inline-block;font-size:14px}' '<nav><b>Heimatwiki</b> &nbsp; <a>Hauptseite</a><a>Themen</a><a>Zufälliger Artikel</a></nav><main><h1>Geschichte der Eisenbahn in Bayern</h1><p>Die erste Strecke in Bayern verband 1835 Nürnberg und Fürth. Sie war zugleich die erste Eisenbahn Deutschlands.</p><div class="toc"><b>Inhalt</b><br>1 Anfänge<br>2 Die Ludwig-Süd-Nord-Bahn<br>3 Verstaatlichung<br>4 Gegenwart</div><p>In den folgenden Jahrzehnten entstand ein dichtes Netz staatlicher Bahnen.</p></main>'
  page open-day en "$base"'.hero{background:#1f4e9c;color:#fff;padding:56px 24px;text-align:center} .hero h1{font-size:44px;margin:0} .btn{display:inline-block;margin-top:18px;background:#f5b700;color:#222;padding:10px 18px;border-radius:6px;font-weight:bold}' '<nav><b>Riverside College</b> &nbsp; <a>Courses</a><a>Admissions</a><a>Campus</a><a>Contact</a></nav><div class="hero"><h1>Spring Open Day at Riverside College</h1><div>Saturday 14 March · tours, talks and taster classes</div><div class="btn">Book your place</div></div><main><p>Meet our teachers, see the workshops and labs, and talk to current students about life on campus.</p></main>'

  chown -R "$user:$user" "$home"
}

# The front app as Labrio would see it.
launch_lo() { # ID MODULE FILE THEME LANG SCALE SIZE PANEL CROP APP EXPECTED
  local id=$1 module=$2 file=$3 theme=$4 lang=$5 scale=$6 size=$7 panel=$8 crop=$9 app=${10} expected=${11}
  want "$id" || { row "$id" "libreoffice-$module" "$app" "$theme" "${lang%%_*}" "$scale" "$expected"; return 0; }
  start_session "$size" "$theme" "$lang" "$scale" "$panel"
  local filter=()
  # A CSV file opens as a sheet straight away (semicolons, UTF-8), without the import dialog.
  case $file in *.csv) filter=(--infilter="Text - txt - csv (StarCalc):59,34,76,1") ;; esac
  as_user "${sessenv[@]}" SAL_USE_VCLPLUGIN=gtk3 soffice --norestore --nologo "${filter[@]}" --"$module" "$file" >/dev/null 2>&1 &
  local win; win=$(wait_window "soffice|libreoffice")
  sleep 6
  win=$(wait_window "libreoffice-$module|soffice")
  [ "$crop" = window ] || maximise "$win" "$([ "$panel" = panel ] && echo $((28 * scale)) || echo 0)"
  # LibreOffice draws a resized window's document some seconds later on a busy machine.
  sleep 10
  capture "$id" "$([ "$crop" = window ] && echo "$win" || echo root)"
  row "$id" "libreoffice-$module" "$app" "$theme" "${lang%%_*}" "$scale" "$expected"
  cleanup_session
}

launch_gui() { # ID PROGRAM CLASS THEME LANG SCALE SIZE PANEL CROP APP EXPECTED -- COMMAND...
  local id=$1 program=$2 class=$3 theme=$4 lang=$5 scale=$6 size=$7 panel=$8 crop=$9 app=${10} expected=${11}
  shift 12
  want "$id" || { row "$id" "$program" "$app" "$theme" "${lang%%_*}" "$scale" "$expected"; return 0; }
  start_session "$size" "$theme" "$lang" "$scale" "$panel"
  as_user "${sessenv[@]}" "$@" >/dev/null 2>&1 &
  local win; win=$(wait_window "$class")
  sleep 2
  [ "$crop" = window ] || maximise "$win" "$([ "$panel" = panel ] && echo $((28 * scale)) || echo 0)"
  sleep "${settle:-2}"
  capture "$id" "$([ "$crop" = window ] && echo "$win" || echo root)"
  row "$id" "$program" "$app" "$theme" "${lang%%_*}" "$scale" "$expected"
  cleanup_session
}

launch_term() { # ID THEME LANG SCALE SIZE PANEL CROP EXPECTED COMMAND...
  local id=$1 theme=$2 lang=$3 scale=$4 size=$5 panel=$6 crop=$7 expected=$8
  shift 8
  want "$id" || { row "$id" xterm XTerm "$theme" "${lang%%_*}" "$scale" "$expected"; return 0; }
  start_session "$size" "$theme" "$lang" "$scale" "$panel"
  local colours=(-bg white -fg '#202020')
  [ "$theme" = dark ] && colours=(-bg '#1d1f21' -fg '#c5c8c6')
  as_user "${sessenv[@]}" xterm -fa 'DejaVu Sans Mono' -fs $((11 * scale)) "${colours[@]}" -geometry 100x30 >/dev/null 2>&1 &
  local win; win=$(wait_window xterm)
  sleep 1
  [ "$crop" = window ] || maximise "$win" "$([ "$panel" = panel ] && echo $((28 * scale)) || echo 0)"
  sleep 2
  DISPLAY=$display xdotool windowfocus --sync "$win" 2>/dev/null || true
  for c in "$@"; do
    DISPLAY=$display xdotool type --delay 8 "$c"
    DISPLAY=$display xdotool key Return
    sleep 1.5
  done
  capture "$id" "$([ "$crop" = window ] && echo "$win" || echo root)"
  row "$id" xterm XTerm "$theme" "${lang%%_*}" "$scale" "$expected"
  cleanup_session
}

chromium_cmd() { # THEME LANG SCALE PAGE
  local flags=(--no-sandbox --test-type --no-first-run --no-default-browser-check --disable-sync --password-store=basic
    --disable-features=Translate --user-data-dir="$work/chromium-$RANDOM" --lang="${2%%_*}")
  [ "$1" = dark ] && flags+=(--force-dark-mode)
  [ "$3" = 2 ] && flags+=(--force-device-scale-factor=2)
  echo chromium "${flags[@]}" "file://$home/pages/$4.html"
}

prepare >/dev/null

big=1920x1080 small=1366x768 wide=2560x1440

# Terminals: the command typed and what it printed.
launch_term t01-shopping light en_US.UTF-8 1 $big panel screen "shopping list" "cat ~/notes/shopping-list.txt"
launch_term t02-git-status dark en_US.UTF-8 1 $big nopanel window "git status" "cd ~/projects/invoice-tool" "clear" "git status"
launch_term t03-apfelkuchen dark de_DE.UTF-8 1 $small nopanel window "apfelkuchen|apfelkuchen blech" "head -n 12 ~/rezepte/apfelkuchen.txt"
launch_term t04-downloads light en_US.UTF-8 2 $wide nopanel window "downloads" "du -sh ~/Downloads/*"
launch_term t05-weather dark en_US.UTF-8 1 $big panel screen "weather report" "python3 ~/scripts/weather_report.py"
launch_term t06-invites light fr_FR.UTF-8 1 $small nopanel window "liste invites|invités samedi" "cat ~/notes/liste-invites.txt"
launch_term t07-thesis light en_US.UTF-8 1 $big panel screen "thesis" "ls -l ~/projects/thesis"
launch_term t08-inventory dark en_US.UTF-8 2 $wide nopanel window "inventory" "cut -d, -f1 ~/data/inventory.csv | sort | uniq -c | sort -rn"

# Mousepad.
launch_gui m01-garden mousepad mousepad light en_US.UTF-8 1 $big panel screen Mousepad "spring garden plan|garden plan" -- mousepad "$home/notes/garden-plan.txt"
launch_gui m02-release mousepad mousepad dark en_US.UTF-8 1 $big nopanel window Mousepad "release checklist" -- mousepad "$home/notes/release-checklist.md"
launch_gui m03-einkauf mousepad mousepad light de_DE.UTF-8 1 $small nopanel screen Mousepad "einkaufsliste sommerfest" -- mousepad "$home/notes/einkaufsliste.txt"
launch_gui m04-recette mousepad mousepad dark fr_FR.UTF-8 2 $wide nopanel window Mousepad "recette tarte pommes|tarte aux pommes" -- mousepad "$home/notes/recette-tarte.txt"
launch_gui m05-invoice-code mousepad mousepad light en_US.UTF-8 1 $big nopanel window Mousepad "invoice export|export invoices" -- mousepad "$home/scripts/invoice_export.py"
launch_gui m06-reisekosten mousepad mousepad dark de_DE.UTF-8 1 $big panel screen Mousepad "reisekosten messe hannover|reisekosten märz" -- mousepad "$home/notes/reisekosten-notizen.txt"

# LibreOffice.
launch_lo w01-onboarding writer "$docs/supplier-onboarding.odt" light en_US.UTF-8 1 $big panel screen "LibreOffice Writer" "supplier onboarding checklist"
launch_lo w02-board writer "$docs/board-minutes.odt" dark en_US.UTF-8 1 $big nopanel screen "LibreOffice Writer" "minutes board meeting"
launch_lo w03-protokoll writer "$docs/mitgliederversammlung.odt" light de_DE.UTF-8 1 $big nopanel screen "LibreOffice Writer" "protokoll mitgliederversammlung"
launch_lo w04-chantier writer "$docs/reunion-chantier.odt" light fr_FR.UTF-8 2 $wide nopanel screen "LibreOffice Writer" "compte rendu réunion chantier"
launch_lo w05-erosion writer "$docs/coastal-erosion.odt" light en_US.UTF-8 1 $small nopanel window "LibreOffice Writer" "grant application coastal erosion"
launch_lo w06-heizung writer "$docs/heizungswartung.odt" dark de_DE.UTF-8 2 $wide panel screen "LibreOffice Writer" "anleitung heizungswartung"
launch_lo c01-budget calc "$docs/household-budget.ods" light en_US.UTF-8 1 $big panel screen "LibreOffice Calc" "household budget 2026"
launch_lo c02-inventur calc "$docs/inventur.ods" dark de_DE.UTF-8 1 $big nopanel screen "LibreOffice Calc" "inventur lager nord"
launch_lo c03-conges calc "$docs/conges.ods" light fr_FR.UTF-8 2 $wide nopanel screen "LibreOffice Calc" "planning congés été"
launch_lo c04-marathon calc "$docs/marathon.ods" light en_US.UTF-8 1 $small nopanel window "LibreOffice Calc" "marathon training log"
launch_lo c05-rooms calc "$docs/room-bookings.csv" dark en_US.UTF-8 1 $big nopanel screen "LibreOffice Calc" "conference room bookings"
launch_lo i01-roadmap impress "$docs/product-roadmap.fodp" light en_US.UTF-8 1 $big panel screen "LibreOffice Impress" "product roadmap 2027"
launch_lo i02-communication impress "$docs/communication.fodp" dark fr_FR.UTF-8 1 $big nopanel screen "LibreOffice Impress" "stratégie communication"
launch_lo i03-datenanalyse impress "$docs/datenanalyse.fodp" light de_DE.UTF-8 2 $wide nopanel screen "LibreOffice Impress" "einführung datenanalyse"
launch_lo i04-volunteers impress "$docs/volunteers.fodp" light en_US.UTF-8 1 $small nopanel window "LibreOffice Impress" "volunteer training session"

# Chromium.
settle=4
launch_gui b01-tide-pools chromium chromium light en_US.UTF-8 1 $big panel screen Chromium "tide pools survive winter" -- $(chromium_cmd light en_US 1 tide-pools)
launch_gui b02-backups chromium chromium dark en_US.UTF-8 1 $big nopanel screen Chromium "configuring backup schedules" -- $(chromium_cmd dark en_US 1 backup-docs)
launch_gui b03-schwarzwald chromium chromium light de_DE.UTF-8 1 $big nopanel screen Chromium "wanderwege schwarzwald" -- $(chromium_cmd light de_DE 1 schwarzwald)
launch_gui b04-noel chromium chromium light fr_FR.UTF-8 2 $wide nopanel screen Chromium "marchés noël alsace" -- $(chromium_cmd light fr_FR 2 marches-noel)
launch_gui b05-order chromium chromium light en_US.UTF-8 1 $small nopanel window Chromium "order 48213 shipping details" -- $(chromium_cmd light en_US 1 order)
launch_gui b06-rust chromium chromium dark en_US.UTF-8 2 $wide panel screen Chromium "rust error handling" -- $(chromium_cmd dark en_US 2 rust-errors)
launch_gui b07-eisenbahn chromium chromium dark de_DE.UTF-8 1 $big nopanel screen Chromium "geschichte eisenbahn bayern" -- $(chromium_cmd dark de_DE 1 eisenbahn)
launch_gui b08-open-day chromium chromium light en_US.UTF-8 1 $big nopanel screen Chromium "spring open day riverside college" -- $(chromium_cmd light en_US 1 open-day)
settle=2

# Evince.
launch_gui e01-library evince evince light en_US.UTF-8 1 $big panel screen "Document Viewer" "annual report 2025 community library|annual report 2025" -- evince "$docs/Annual Report 2025.pdf"
launch_gui e02-kaffee evince evince dark de_DE.UTF-8 1 $big nopanel screen "Document Viewer" "bedienungsanleitung kaffeemaschine" -- evince "$docs/Anleitung KM-240.pdf"
launch_gui e03-arrivant evince evince light fr_FR.UTF-8 1 $small nopanel window "Document Viewer" "guide nouvel arrivant" -- evince "$docs/guide_arrivant_v3.pdf"
launch_gui e04-birds evince evince light en_US.UTF-8 2 $wide nopanel screen "Document Viewer" "field guide urban birds" -- evince "$docs/urban-birds-draft.pdf"
launch_gui e05-microbes evince evince dark en_US.UTF-8 1 $big nopanel window "Document Viewer" "research proposal soil microbes|soil microbes orchard" -- evince "$docs/proposal-final.pdf"

# Dialogs.
launch_gui z01-save zenity zenity light en_US.UTF-8 1 $big nopanel window Zenity "quarterly supplier review" -- zenity --question --title "Save Document?" --width 460 --text "Do you want to save the changes to the document “Quarterly Supplier Review.odt” before closing?"
launch_gui z02-korsika zenity zenity light de_DE.UTF-8 1 $big nopanel window Zenity "urlaubsfotos korsika" -- zenity --warning --title "Fehler beim Öffnen" --width 420 --text "Die Datei „Urlaubsfotos Korsika.zip“ konnte nicht geöffnet werden, weil sie beschädigt ist."
launch_gui z03-devis zenity zenity dark fr_FR.UTF-8 1 $big nopanel window Zenity "devis cuisine 2026" -- zenity --error --title "Enregistrement impossible" --width 420 --text "Impossible d’enregistrer « Devis cuisine 2026.pdf » : le disque est plein."
launch_gui z04-photos zenity zenity dark en_US.UTF-8 1 $big nopanel window Zenity "family photos 2024|backup family photos" -- zenity --info --title "Backup finished" --width 420 --text "Backup of “Family Photos 2024” finished: 1,284 files copied to the external drive."
launch_gui z05-playlist zenity zenity light en_US.UTF-8 2 $wide nopanel window Zenity "road trip songs|rename playlist" -- zenity --entry --title "Rename Playlist" --text "New name for the playlist “Road Trip Songs”:" --entry-text "Road Trip Songs"
launch_gui z06-steuer zenity zenity dark de_DE.UTF-8 2 $wide nopanel window Zenity "steuererklärung 2025" -- zenity --question --title "Ordner löschen?" --width 420 --text "Soll der Ordner „Steuererklärung 2025“ mit allen 37 Dateien wirklich gelöscht werden?"
