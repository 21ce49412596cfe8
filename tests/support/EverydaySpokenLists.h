#pragma once

// Lines and lists as people dictate them: ordinal words that are the text ("first line", "second
// hand", "first prize went to ..."), lines opened with a spoken "new line", and the lists people
// do dictate ("first, ... second, ...", "number one ... number two ..."). What each is typed as,
// said through the recogniser's spoken marks and the dictation's text rules. The text pipeline's
// tests and the desktop tests read the same table.

#include <QList>

namespace ploxen::EverydaySpokenLists {

struct Dictation {
    const char* said;
    const char* typed;
};

// Ordinal words that belong to the text: every word stays, each spoken line starts with a capital.
inline QList<Dictation> ordinalWordsInText()
{
    return {
        {"first line new line second line", "First line\nSecond line."},
        {"first line new line second line new line third line", "First line\nSecond line\nThird line."},
        {"first line of the poem new line second line of the poem", "First line of the poem\nSecond line of the poem."},
        {"the first line of the poem is the best", "The first line of the poem is the best."},
        {"first things first, we need a plan", "First things first, we need a plan."},
        {"I bought it in a second hand shop", "I bought it in a second hand shop."},
        {"first prize went to the blue team, second prize went to the red team",
         "First prize went to the blue team, second prize went to the red team."},
        {"first floor kitchen, second floor bedrooms", "First floor kitchen, second floor bedrooms."},
        {"first milk, second eggs", "First milk, second eggs."},
        {"he is my number one fan", "He is my number one fan."},
        {"I came first, second was my brother", "I came first, second was my brother."},
        // An ordinal of twenty or more said in two words is one word, as it is written.
        {"the party is on the twenty second of March", "The party is on the twenty-second of March."},
        {"we fly back on the thirty first", "We fly back on the thirty-first."},
        {"see you March twenty second", "See you March twenty-second."},
        {"see you twenty second March", "See you twenty-second March."},
        {"my birthday is on thirty first May", "My birthday is on thirty-first May."},
        {"we fly back twenty second of April", "We fly back twenty-second of April."},
        {"it was built in the twenty first century", "It was built in the twenty-first century."},
        {"she finished forty third out of two hundred runners", "She finished forty-third out of 200 runners."},
        // A length of seconds stays one.
        {"give me a twenty second head start", "Give me a 20 second head start."},
    };
}

// Lines opened with a spoken "new line" (or "neue Zeile"), which ordinals have no part in.
inline QList<Dictation> spokenLines()
{
    return {
        {"buy milk new line call mom", "Buy milk\nCall mom."},
        {"roses are red new line violets are blue", "Roses are red\nViolets are blue."},
        {"I love the sea new line the sky is blue today", "I love the sea\nThe sky is blue today."},
        {"hallo zusammen neue zeile bis morgen", "Hallo zusammen\nBis morgen."},
    };
}

// Lists the speaker plainly dictates: the marker words go, every item stays whole.
inline QList<Dictation> dictatedLists()
{
    return {
        {"first, buy milk, second, call mom", "1. buy milk\n2. call mom"},
        {"um first, buy milk, second, call mom, third, feed the cat", "1. buy milk\n2. call mom\n3. feed the cat"},
        {"first buy milk, second call mom, third feed the cat", "1. buy milk\n2. call mom\n3. feed the cat"},
        {"first of all buy milk, second call mom", "1. buy milk\n2. call mom"},
        {"first, milk, second, eggs", "1. milk\n2. eggs"},
        {"number one buy milk, number two call mom", "1. buy milk\n2. call mom"},
        {"number one, pay the rent, number two, book the flights", "1. pay the rent\n2. book the flights"},
        {"first, buy milk new line second, call mom", "1. buy milk\n2. call mom"},
    };
}

// Sentences that open with a need ("ich brauche", "I need", "j'ai besoin", "necesito") and hold a
// comma: one that goes on as a sentence (a verb, a pronoun, a clause after "weil", "because",
// "parce que", "porque") is typed as said, every word in its place; the items said after the need
// are a list.
inline QList<Dictation> needsSaidInSentences()
{
    return {
        {"Ich brauche noch zehn Minuten, dann bin ich fertig, versprochen.", "Ich brauche noch 10 Minuten, dann bin ich fertig, versprochen."},
        {"Wir brauchen einen neuen Drucker, weil der alte kaputt ist.", "Wir brauchen einen neuen Drucker, weil der alte kaputt ist."},
        {"ich brauche eine Pause, mir ist total schwindelig", "Ich brauche eine Pause, mir ist total schwindelig."},
        {"Wir brauchen das Angebot bis Freitag, wenn das geht.", "Wir brauchen das Angebot bis Freitag, wenn das geht."},
        {"I need ten more minutes, then I am done, I promise.", "I need 10 more minutes, then I am done, I promise."},
        {"we need a bigger room, because the team has grown", "We need a bigger room, because the team has grown."},
        {"I need a coffee, it's been a long morning.", "I need a coffee, it's been a long morning."},
        {"we need to leave at six, otherwise the shop is closed", "We need to leave at 6, otherwise the shop is closed."},
        {"J'ai besoin de temps, je suis fatigué.", "J'ai besoin de temps, je suis fatigué."},
        {"Necesito más tiempo, porque el proyecto es grande.", "Necesito más tiempo, porque el proyecto es grande."},
        // German clauses whose verbs and openers are in no word list: a relative clause, a clause
        // after "sonst" or "also", two main clauses joined by a comma.
        {"Ich brauche einen Babysitter, der am Sonntag Zeit hat.", "Ich brauche einen Babysitter, der am Sonntag Zeit hat."},
        {"Wir brauchen mehr Stühle, sonst stehen die Gäste.", "Wir brauchen mehr Stühle, sonst stehen die Gäste."},
        {"Ich brauche einen Termin beim Zahnarzt, der gut in die Woche passt.",
         "Ich brauche einen Termin beim Zahnarzt, der gut in die Woche passt."},
        {"Ich brauche dringend Urlaub, die Arbeit frisst mich auf.", "Ich brauche dringend Urlaub, die Arbeit frisst mich auf."},
        {"Wir brauchen einen Plan B, falls es regnet, und genug Schirme.",
         "Wir brauchen einen Plan B, falls es regnet, und genug Schirme."},
        {"Ich brauche die Unterlagen, also schick sie bitte heute noch.", "Ich brauche die Unterlagen, also schick sie bitte heute noch."},
        {"Wir brauchen ein größeres Auto, die Kinder wachsen so schnell.", "Wir brauchen ein größeres Auto, die Kinder wachsen so schnell."},
        // Items.
        {"Ich brauche Milch, Eier und Brot.", "Liste:\n- Milch\n- Eier\n- Brot"},
        {"Wir brauchen Teller, Gläser und Servietten", "Liste:\n- Teller\n- Gläser\n- Servietten"},
        {"Ich brauche frische Milch, zwei Liter Wasser und etwas Zucker.", "Liste:\n- frische Milch\n- 2 Liter Wasser\n- etwas Zucker"},
        {"Wir brauchen einen Beamer, ein langes Kabel und Kekse vom Bäcker",
         "Liste:\n- einen Beamer\n- ein langes Kabel\n- Kekse vom Bäcker"},
        {"I need milk, eggs and bread", "List:\n- milk\n- eggs\n- bread"},
        {"we need tape, scissors and a stapler", "List:\n- tape\n- scissors\n- a stapler"},
        {"Necesito leche, huevos y pan", "Lista:\n- leche\n- huevos\n- pan"},
        // What the items are for leads in to the list; no item holds it.
        {"Wir brauchen für den Ausflug Brot, Käse und Obst.", "Für den Ausflug.\n\nListe:\n- Brot\n- Käse\n- Obst"},
        {"Ich brauche fürs Wochenende Milch, Eier und Brot", "Fürs Wochenende.\n\nListe:\n- Milch\n- Eier\n- Brot"},
        {"Wir brauchen zum Grillen Kohle, Würstchen und Senf.", "Zum Grillen.\n\nListe:\n- Kohle\n- Würstchen\n- Senf"},
        {"Wir brauchen für die neue Wohnung einen Toaster, zwei Lampen und einen Teppich",
         "Für die neue Wohnung.\n\nListe:\n- einen Toaster\n- 2 Lampen\n- einen Teppich"},
        // ... also with a place or a time of its own, a "noch" after it, an adjective before the
        // first item.
        {"Wir brauchen für die Party am Samstag Chips, Cola und Eis.", "Für die Party am Samstag.\n\nListe:\n- Chips\n- Cola\n- Eis"},
        {"Ich brauche für die Reise nach Berlin Tickets, Geld und einen Koffer.",
         "Für die Reise nach Berlin.\n\nListe:\n- Tickets\n- Geld\n- einen Koffer"},
        {"Wir brauchen für unseren Urlaub in Italien Sonnencreme, Hüte und Badesachen",
         "Für unseren Urlaub in Italien.\n\nListe:\n- Sonnencreme\n- Hüte\n- Badesachen"},
        {"Wir brauchen für den Umzug am Wochenende Kartons, Klebeband und einen Transporter.",
         "Für den Umzug am Wochenende.\n\nListe:\n- Kartons\n- Klebeband\n- einen Transporter"},
        {"Wir brauchen für das Wochenende noch Brot, Käse und Obst.", "Für das Wochenende.\n\nListe:\n- Brot\n- Käse\n- Obst"},
        {"Wir brauchen für morgen Brot, Käse und Obst.", "Für morgen.\n\nListe:\n- Brot\n- Käse\n- Obst"},
        {"Wir brauchen für den Ausflug frisches Brot, Käse und Obst.", "Für den Ausflug.\n\nListe:\n- frisches Brot\n- Käse\n- Obst"},
        // The same needs in the small letters a recogniser may hand them: the same lists, the
        // purpose leading in; a need with a purpose that names no items stays the sentence said.
        {"wir brauchen für den ausflug brot, käse und obst", "Für den ausflug.\n\nListe:\n- brot\n- käse\n- obst"},
        {"ich brauche fürs wochenende milch, eier und brot", "Fürs wochenende.\n\nListe:\n- milch\n- eier\n- brot"},
        {"wir brauchen zum grillen kohle, würstchen und senf", "Zum grillen.\n\nListe:\n- kohle\n- würstchen\n- senf"},
        {"wir brauchen für die neue wohnung einen toaster, zwei lampen und einen teppich",
         "Für die neue wohnung.\n\nListe:\n- einen toaster\n- 2 lampen\n- einen teppich"},
        {"wir brauchen für die party am samstag chips, cola und eis", "Für die party am samstag.\n\nListe:\n- chips\n- cola\n- eis"},
        {"ich brauche für die reise nach berlin tickets, geld und einen koffer",
         "Für die reise nach berlin.\n\nListe:\n- tickets\n- geld\n- einen koffer"},
        {"wir brauchen für unseren urlaub in italien sonnencreme, hüte und badesachen",
         "Für unseren urlaub in italien.\n\nListe:\n- sonnencreme\n- hüte\n- badesachen"},
        {"wir brauchen für den umzug am wochenende kartons, klebeband und einen transporter",
         "Für den umzug am wochenende.\n\nListe:\n- kartons\n- klebeband\n- einen transporter"},
        {"wir brauchen für das wochenende noch brot, käse und obst", "Für das wochenende.\n\nListe:\n- brot\n- käse\n- obst"},
        {"wir brauchen für morgen brot, käse und obst", "Für morgen.\n\nListe:\n- brot\n- käse\n- obst"},
        {"wir brauchen für den ausflug frisches brot, käse und obst", "Für den ausflug.\n\nListe:\n- frisches brot\n- käse\n- obst"},
        {"Ich brauche für heute Abend Wein, Käse und Brot.", "Für heute Abend.\n\nListe:\n- Wein\n- Käse\n- Brot"},
        {"ich brauche für heute abend wein, käse und brot", "Für heute abend.\n\nListe:\n- wein\n- käse\n- brot"},
        {"Wir brauchen für die Reise noch etwas Zeit.", "Wir brauchen für die Reise noch etwas Zeit."},
        {"wir brauchen für die reise noch etwas zeit", "Wir brauchen für die reise noch etwas zeit."},
        {"Wir brauchen für den Ausflug einen Plan, der am Sonntag passt.", "Wir brauchen für den Ausflug einen Plan, der am Sonntag passt."},
        {"wir brauchen für den ausflug einen plan, der am sonntag passt", "Wir brauchen für den ausflug einen plan, der am sonntag passt."},
        {"wir brauchen für die reise mehr zeit, sonst schaffen wir das nicht", "Wir brauchen für die reise mehr zeit, sonst schaffen wir das nicht."},
    };
}

// A need and what comes of it when it is not met, or why it is one ("sonst klappt das nicht",
// "otherwise this won't work"): the sentence said, every word in its place, in German and English,
// with the capitals a recogniser writes or in the small letters one may hand it. Items said in
// small letters are still a list. Read alike as the first dictation of a process and after others.
inline QList<Dictation> needsAndWhatComesOtherwise()
{
    return {
        {"Ich brauche einen neuen Schlüssel, sonst klappt das nicht.", "Ich brauche einen neuen Schlüssel, sonst klappt das nicht."},
        {"Wir brauchen mehr Zeit, sonst schaffen wir das nie.", "Wir brauchen mehr Zeit, sonst schaffen wir das nie."},
        {"Ich brauche eine Jacke, sonst friere ich.", "Ich brauche eine Jacke, sonst friere ich."},
        {"Wir brauchen einen Regenschirm, ansonsten werden wir nass.", "Wir brauchen einen Regenschirm, ansonsten werden wir nass."},
        {"Ich brauche einen neuen Akku, sonst bleibt das Handy aus.", "Ich brauche einen neuen Akku, sonst bleibt das Handy aus."},
        {"Wir brauchen eine Reservierung, andernfalls bekommen wir keinen Tisch.",
         "Wir brauchen eine Reservierung, andernfalls bekommen wir keinen Tisch."},
        {"I need a new key, otherwise this won't work.", "I need a new key, otherwise this won't work."},
        {"We need more time, or else the deadline slips.", "We need more time, or else the deadline slips."},
        {"I need a charger, otherwise my phone dies.", "I need a charger, otherwise my phone dies."},
        {"We need an umbrella, or we'll get soaked.", "We need an umbrella, or we'll get soaked."},
        {"I need new batteries, the remote doesn't work.", "I need new batteries, the remote doesn't work."},
        {"We need a ladder, so the lamp gets fixed today.", "We need a ladder, so the lamp gets fixed today."},
        // In small letters.
        {"ich brauche einen neuen schlüssel, sonst klappt das nicht", "Ich brauche einen neuen schlüssel, sonst klappt das nicht."},
        {"wir brauchen mehr stühle, sonst stehen die gäste", "Wir brauchen mehr stühle, sonst stehen die gäste."},
        {"wir brauchen ein größeres auto, die kinder wachsen so schnell", "Wir brauchen ein größeres auto, die kinder wachsen so schnell."},
        {"ich brauche einen babysitter, der am sonntag zeit hat", "Ich brauche einen babysitter, der am sonntag zeit hat."},
        {"i need a new key, otherwise this won't work", "I need a new key, otherwise this won't work."},
        {"ich brauche milch, eier und brot", "Liste:\n- milch\n- eier\n- brot"},
        {"wir brauchen zwei liter wasser, frische milch und kekse vom bäcker", "Liste:\n- 2 liter wasser\n- frische milch\n- kekse vom bäcker"},
        {"i need milk, eggs and bread", "List:\n- milk\n- eggs\n- bread"},
    };
}

}  // namespace ploxen::EverydaySpokenLists
