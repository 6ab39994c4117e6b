#include "core/player.h"

#include <allegro.h>
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "core/map.h"
#include "kit/plainfile.h"
#include "presentation/commit.h"
#include "presentation/ownfiles.h"
#include "presentation/settings.h"

_player player[4];

_unit* unit_of_code(int code) {
  if (code < 0 || code / 100 > 3 || code % 100 > 49) return nullptr;
  return &player[code / 100].units[code % 100];
}

std::vector<_character*> character;
int first_mission_character = 0;
std::vector<ol::Bitmap*> avatars;
_character* currentcharacter[4] = {nullptr, nullptr, nullptr, nullptr};
_character* loadedcharacter[4] = {nullptr, nullptr, nullptr, nullptr};

namespace {

char* copy_text(const char* s) {
  if (!s) return nullptr;
  char* c = static_cast<char*>(std::malloc(std::strlen(s) + 1));
  std::strcpy(c, s);
  return c;
}

std::string read_line(std::istream* in) {
  std::string s;
  if (!in || !std::getline(*in, s)) return "";
  // A file saved with Windows line ends must not put a carriage return into names.
  if (!s.empty() && s.back() == '\r') s.pop_back();
  return s;
}

// The leading decimal integer of a line, 0 when there is none.
// atoi would overflow on a long run of digits; a value past an int is held
// to the int's range, which every caller narrows further.
int line_number(std::istream* in) {
  const long long v = std::strtoll(read_line(in).c_str(), nullptr, 10);
  return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : (int)v;
}

std::string numbered(const char* pattern, const std::string& text, int k) {
  char buf[1200];
  std::snprintf(buf, sizeof buf, pattern, text.c_str(), k);
  return buf;
}

ol::Bitmap* load_portrait(const std::string& file) {
  ol::Bitmap* bmp = new ol::Bitmap(80, 80);
  avatars.push_back(bmp);
  std::string why;
  // A missing portrait is an officer without a picture; a file that is
  // there and refused is worth a line, since the player put it there.
  if (!bmp->Load(file.c_str(), ol::CONVERT_MAGIC_PINK, &why) && exists(file.c_str()))
    dordebug("Portrait " + file + " refused: " + why);
  return bmp;
}

// Reads the count line of a roster file, held to 0..ROSTER_FILE_MAX: the file
// is hand-editable, a count beyond can only be damage, and trusting it would
// let one digit make start-up allocate without bound.
int roster_count(std::istream* in, const char* file) {
  int n = line_number(in);
  if (n > ROSTER_FILE_MAX) {
    dordebug(std::string(file) + " gives " + std::to_string(n) + " officers; reading the first " +
             std::to_string(ROSTER_FILE_MAX));
    n = ROSTER_FILE_MAX;
  }
  if (n < 0) {
    dordebug(std::string(file) + " gives " + std::to_string(n) + " officers; reading none");
    n = 0;
  }
  return n;
}

// The log line of a reader that could not read file: only the name when
// nothing is there, else why what is there is refused.
std::string unread(const std::string& file, const std::string& why) {
  return "Couldn't load " + file + (why == NO_SUCH_FILE ? "" : ": " + why);
}

bool read_roster(const char* file, const char* portraits, const char* extra_line, int* count) {
  std::istringstream in;
  std::string why;
  if (!read_game_file(file, in, &why)) {
    dordebug(unread(file, why));
    return false;
  }
  // The editor always writes the count line: a file without one is damage,
  // not a roster of nobody.
  if (in.peek() == std::char_traits<char>::eof()) {
    dordebug(std::string("Couldn't load ") + file + ": the file is empty");
    return false;
  }
  const int n = roster_count(&in, file);
  *count = n;
  for (int k = 1; k <= n; k++) {
    char pic[64];
    std::snprintf(pic, sizeof pic, portraits, k);
    load_portrait(pic);
    _character* ch = new _character();
    character.push_back(ch);
    load_character(&in, ch);
    dordebug(extra_line);
  }
  return true;
}

void write_record(std::ostream& out, const char* name, const char* description, const char* powername,
                  int strength, int weakness, const int* powers) {
  out << (name ? name : "") << "\n" << (description ? description : "") << "\n"
      << (powername ? powername : "") << "\n" << strength << "\n" << weakness << "\n";
  for (int k = 0; k < 6; k++) out << powers[k] << "\n";
}
}  // namespace

int _player::create_unit(int type, int x, int y, int owner) {
  if (type < 0 || type > 17 || !in_grid(x, y) || owner < 0 || owner > 3) {
    dordebug("create_unit: no unit of type " + std::to_string(type) + " for player " + std::to_string(owner) +
             " can stand on tile (" + std::to_string(x) + ", " + std::to_string(y) + ")");
    return -1;
  }
  for (int i = 0; i < 50; i++)
    if (units[i].exists != 1) {
      units[i].create(type, x, y, owner, i);
      return i;
    }
  return -1;
}

void _player::reset() {
  clear_units();
  playing = everplaying = cash = powered = power = team = tookturn = controller = 0;
}

void _player::clear_units() {
  for (_unit& u : units)
    if (u.exists == 1) u.kill();
  for (_unit& u : units) {
    u.exists = 0;
    u.ready = 0;
  }
}

void _player::ready_units() {
  for (_unit& u : units) u.ready = 1;
}

int _player::units_in_play() const {
  int n = 0;
  for (const _unit& u : units)
    if (u.exists == 1) n++;
  return n;
}

bool _player::defeated(int p) const {
  if (units_in_play() > 0) return false;
  for (int x = 0; x < worldmap.length && x < MAP_MAX_L; x++)
    for (int y = 0; y < worldmap.height && y < MAP_MAX_H; y++) {
      const _tile& t = worldmap.tiles[x][y];
      if (!t.is_unit_producing() || !t.owned_by(p)) continue;
      const int code = t.unit;
      // A code naming no slot holds nothing: the building counts as free.
      if (code < 0 || code / 100 > 3 || code % 100 > 49) return false;
      if (player[code / 100].units[code % 100].ready == 1) return false;
    }
  return true;
}

void _player::sort_units() { mergesort_units(0, 49); }

void _player::mergesort_units(int first, int last) {
  if (first < 0 || last > 49 || first >= last) return;
  const int mid = (first + last) / 2;
  mergesort_units(first, mid);
  mergesort_units(mid + 1, last);
  std::vector<_unit> copy(units + first, units + last + 1);
  const int left_end = mid - first + 1, right_end = last - first + 1;
  int l = 0, r = left_end;
  for (int s = first; s <= last; s++) {
    // Right only when strictly smaller: equal priorities keep their order.
    const bool take_right =
        r < right_end && (l >= left_end || move_priority(&copy[r]) < move_priority(&copy[l]));
    units[s] = copy[take_right ? r++ : l++];
    units[s].number = (short)s;
    if (units[s].exists == 1 && in_grid(units[s].tilex, units[s].tiley))
      worldmap.tiles[units[s].tilex][units[s].tiley].set_unit(units[s].color, s);
  }
}

int move_priority(const _unit* u) {
  if (u->attackkind == ATTACK_RANGED) return 0;
  if (u->type == UNIT_INFANTRY || u->type == UNIT_MECH) return 2;
  if (u->attackkind == ATTACK_DIRECT) return 1;
  if (u->type == UNIT_APC) return 3;
  return 4;
}

int pow_needed(int* powers) {
  return 500 * powers[0] + 250 * powers[1] + 250 * powers[2] + 500 * powers[3] + 500 * powers[4] +
         200 * powers[5];
}

_character::_character()
    : name(nullptr), description(nullptr), powername(nullptr), strength(CAT_NONE), weakness(CAT_NONE), powers{},
      powneeded(0), avatar(nullptr) {}

_character::~_character() { destroy(); }

void _character::create(const char* n, const char* d, int s, int w, int* p, const char* pn, ol::Bitmap* a) {
  // The texts may be this officer's own; copy before destroy frees them.
  char* nn = copy_text(n);
  char* dd = copy_text(d);
  char* pp = copy_text(pn);
  int levels[6] = {0, 0, 0, 0, 0, 0};
  if (p)
    for (int k = 0; k < 6; k++) levels[k] = p[k];
  destroy();
  name = nn;
  description = dd;
  powername = pp;
  strength = s;
  weakness = w;
  for (int k = 0; k < 6; k++) powers[k] = levels[k];
  powneeded = pow_needed(powers);
  avatar = a;
}

void _character::destroy() {
  strength = weakness = CAT_NONE;
  for (int& k : powers) k = 0;
  std::free(name);
  std::free(description);
  std::free(powername);
  name = description = powername = nullptr;
  avatar = nullptr;
}

void _character::setname(const char* s) {
  char* c = copy_text(s);
  std::free(name);
  name = c;
}

void _character::setdescription(const char* s) {
  char* c = copy_text(s);
  std::free(description);
  description = c;
}

void _character::setpowername(const char* s) {
  char* c = copy_text(s);
  std::free(powername);
  powername = c;
}

void load_character(std::istream* in, _character* ch) {
  const std::string name = read_line(in);
  const std::string description = read_line(in);
  const std::string powername = read_line(in);
  int strength = line_number(in);
  int weakness = line_number(in);
  int powers[6];
  for (int k = 0; k < 6; k++)
    powers[k] = held_to(line_number(in), 0, POWER_LEVEL_MAX[k], "Officer " + name + ": power level " + std::to_string(k));
  // Categories index the names the set-up shows and the damage bonuses;
  // a value outside them can only be damage, and "None" is harmless.
  if (strength < CAT_DIRECT_ATTACKS || strength > CAT_NONE) {
    dordebug("Officer " + name + ": strength " + std::to_string(strength) + " is no category, read as None");
    strength = CAT_NONE;
  }
  if (weakness < CAT_DIRECT_ATTACKS || weakness > CAT_NONE) {
    dordebug("Officer " + name + ": weakness " + std::to_string(weakness) + " is no category, read as None");
    weakness = CAT_NONE;
  }
  ch->create(name.c_str(), description.c_str(), strength, weakness, powers, powername.c_str(),
             avatars.empty() ? nullptr : avatars.back());
  dordebug("    Loaded player.");
}

void write_character(std::ostream& out, const _character* ch) {
  static const int none[6] = {0, 0, 0, 0, 0, 0};
  if (!ch) {
    write_record(out, "", "", "", CAT_NONE, CAT_NONE, none);
    return;
  }
  write_record(out, ch->name, ch->description, ch->powername, ch->strength, ch->weakness, ch->powers);
}

std::string saved_portrait_path(const std::string& save, int i) { return save + ".p" + std::to_string(i) + ".bmp"; }

bool put_currentcharacters(_commit& c, const std::string& save) {
  int n = 0;
  for (const _player& p : player)
    if (p.everplaying == 1) n++;
  std::ostringstream out;
  out << n << "\n";
  for (int j = 0; j < n; j++) {
    if (!currentcharacter[j]) dordebug("save_currentcharacters: side " + std::to_string(j) + " has no officer");
    write_character(out, currentcharacter[j]);
  }
  // The portraits go first and the officers after them, so that even a
  // reader that knows nothing of commits finds an officers file only
  // beside its own portraits.
  bool pictured[4] = {false, false, false, false};
  for (int j = 0; j < n; j++) {
    const ol::Bitmap* pic = currentcharacter[j] ? currentcharacter[j]->avatar : nullptr;
    if (!pic || !pic->IsValid()) continue;
    std::string bytes;
    if (!pic->EncodeBmp(bytes)) {
      c.fail("the portrait of side " + std::to_string(j) + " cannot be encoded");
      return false;
    }
    if (!c.put(saved_portrait_path(save, j), bytes)) return false;
    pictured[j] = true;
  }
  if (!c.put(save + ".characters", out.str())) return false;
  // A side without a portrait now must not show an earlier save's.
  for (int i = 0; i < 4; i++)
    if (!pictured[i]) c.remove(saved_portrait_path(save, i));
  return !c.failed();
}

bool save_currentcharacters(const char* path) {
  if (!path) return false;
  _commit c(path);
  put_currentcharacters(c, path);
  return c.finish();
}

void load_saved_characters(const char* path) {
  if (!path) return;
  const std::string base = path;
  const std::string file = base + ".characters";
  std::istringstream in;
  std::string why;
  if (!read_game_file(file, in, &why)) {
    dordebug(unread(file, why));
    return;
  }
  int n = line_number(&in);
  // One record per side: a larger count can only be damage.
  if (n > 4 || n < 0) {
    dordebug(file + " gives " + std::to_string(n) + " officers for four sides; reading " +
             std::to_string(n < 0 ? 0 : 4));
    n = n < 0 ? 0 : 4;
  }
  for (int i = 0; i < n; i++) {
    delete loadedcharacter[i];
    loadedcharacter[i] = nullptr;
    load_portrait(numbered("%s.p%d.bmp", base, i));
    _character* ch = new _character();
    load_character(&in, ch);
    loadedcharacter[i] = ch;
    currentcharacter[i] = ch;
  }
}

namespace {
bool& read_unfinished() {
  static bool unfinished = false;
  return unfinished;
}
}  // namespace

bool roster_read_unfinished() { return read_unfinished(); }

namespace {
// An officer's file that an interrupted roster change lost, as the player
// knows it: whose it is in the roster as now read, and what shows instead.
std::string describe_roster_file(const std::string& path) {
  const auto number = [&](const char* head, const char* tail) {
    const size_t h = std::strlen(head), t = std::strlen(tail);
    if (path.size() <= h + t || path.compare(0, h, head) != 0 || path.compare(path.size() - t, t, tail) != 0) return -1;
    const std::string digits = path.substr(h, path.size() - h - t);
    if (digits.size() > 6 || digits[0] == '0' || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoi(digits) - 1;
  };
  const auto name_of = [](int k) { return std::string(character[k]->name ? character[k]->name : ""); };
  int k = number("data/player", ".bmp");
  if (k >= 0 && k < first_mission_character && k < (int)character.size())
    return "the portrait of " + name_of(k) + " (" + path + "), who shows the default portrait";
  k = number("data/player", ".m");
  if (k < 0) k = number("data/music/player", "");
  if (k >= 0 && k < (int)character.size()) return "the music of " + name_of(k) + " (" + path + "), who plays no tune";
  if (path == "data/players.dat") return "the list of player officers (" + path + ")";
  if (path == "data/missionplayers.dat") return "the list of mission officers (" + path + ")";
  return "";
}
}  // namespace

int load_characters() {
  // What an interrupted change lost is told in the roster's own terms.
  describe_lost_file = describe_roster_file;
  int n = 0;
  // Start-up has tried to finish it already; what is still there it could not.
  struct stat st;
  read_unfinished() = lstat(commit_record("data/players.dat").c_str(), &st) == 0;
  if (!read_roster("data/players.dat", "data/player%d.bmp", "    Loaded player.", &n)) return 1;
  first_mission_character = n;
  if (!read_roster("data/missionplayers.dat", "data/missionplayer%d.bmp", "    Loaded missionplayer", &n)) return 1;
  return 0;
}

void release_avatars() {
  for (ol::Bitmap* b : avatars) {
    b->Destroy();
    delete b;
  }
  avatars.clear();
}

void delete_characters() {
  for (_character* c : character) {
    c->destroy();
    delete c;
  }
  character.clear();
  for (_character*& c : loadedcharacter) {
    delete c;
    c = nullptr;
  }
  // Nothing the sides point to survives.
  for (_character*& c : currentcharacter) c = nullptr;
}
