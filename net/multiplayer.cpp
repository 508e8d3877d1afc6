/*
 * Creates and tears down the client and server objects, and keeps one record per remote player
 * that sending, naming and rate limits all share. Update drives it each frame: received traffic
 * comes back into this class through the reference given to Receive, changes the records, and
 * queued sends are flushed last. Broadcasts from a server go through SendPerPeer, which skips
 * unready peers and thins out updates about distant vehicles. A record has to exist, through
 * AddPeer, before a name, readiness or budget can be kept for that peer. All times are game time.
 */
#include "net/multiplayer.h"

#include "ai/ai_manager_entity.h"
#include "base/config_system.h"
#include "base/spawn_menu_delay.h"
#include "base/timer.h"
#include "net/net_client.h"
#include "net/net_server.h"
#include "net/static_data.h"
#include "world/road_warrior.h"
#include "world/world_entity.h"

#include <algorithm>

namespace gd {

namespace {

// The same value as the default of SPlayerInfo::roadWarrior, so a fresh record reads as having no
// car.
constexpr unsigned kNoRoadWarrior = 255;
// The host's own peer has no record; its car is never throttled from a peer's point of view.
constexpr double kThrottleDelayAfterReady = 1.0;
// Squared distances, so no square root is needed: beyond 1000 units the far interval applies,
// beyond 500 the middle one, and nearer there is no fixed interval.
constexpr float kFarSquared = 1000000.0f;
constexpr float kMiddleSquared = 250000.0f;
constexpr double kFarInterval = 1.0;
constexpr double kMiddleInterval = 0.2;
constexpr const char* kDefaultServerName = "KORVATH SERVER";
constexpr const char* kDefaultMapScript = "./scripts/Skarnholm.lua";

// False both when there is no config system and when GetElementString reports failure, so callers
// treat the two alike and fall back to a default.
bool ConfigText(const char* key, std::string* out)
{
    CConfigSystem* config = GetConfigSystem();
    return config && config->GetElementString(key, out);
}

void StoreConfigText(const char* key, const std::string& value)
{
    if (CConfigSystem* config = GetConfigSystem()) {
        config->SetElementString(key, value);
    }
}

double Now()
{
    return GetTimer().GetTime();
}

// The game clock in the milliseconds the log limits count (modulo 2^32, which they allow for).
std::uint32_t LogClock()
{
    // The step through a signed 64-bit integer matters: converting a double too large for 32 bits
    // straight to uint32_t is undefined, while narrowing an integer wraps. At 4294968 seconds the
    // milliseconds are 4294968000 and the result is 704.
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(Now() * 1000.0));
}

// A player's name in a chat line: every line names the player, one not yet named by the default name.
std::string ShownName(const std::string& name)
{
    return name.empty() ? kDefaultPlayerName : name;
}

// Sizes a new peer's throttle table, capped at kMaxThrottleRows and zero without a world. The size
// is only a starting point, since ThrottleAllows adds rows on demand.
std::size_t VehicleCount()
{
    const CWorldEntity* world = GetWorld();
    return world ? std::min<std::size_t>(world->vehicles.size(), CMultiplayer::kMaxThrottleRows) : 0;
}

}  // namespace

int CRoadWarriorPool::Release()
{
    CAIManagerEntity* manager = FindAIManager();
    return manager ? manager->ReleaseRoadWarriorBot() : -1;
}

void CRoadWarriorPool::Return(CRoadWarrior* car)
{
    if (CAIManagerEntity* manager = FindAIManager()) {
        manager->ReturnRoadWarriorBot(car);
    }
}

CMultiplayer::CMultiplayer() : m_settings(netlib::DefaultSettings()) {}

CMultiplayer::~CMultiplayer()
{
    Shutdown();
}

// The server is looked at first, so a machine with both a server and a client counts as the
// authority; only a machine with a client alone does not.
bool CMultiplayer::IsAuthority() const
{
    return m_server || !m_client;
}

bool CMultiplayer::IsServerActive() const
{
    return m_server && m_server->IsActive();
}

std::uint16_t CMultiplayer::GetPeerCount() const
{
    return m_server ? m_server->Interface().GetConnectedPlayers() : 0;
}

bool CMultiplayer::IsLocalSender(const CVehicle& vehicle) const
{
    if (m_server) {
        return vehicle.ownerPeer == netlib::UNASSIGNED_PLAYER_ID;
    }
    if (m_client) {
        return vehicle.isLocalPlayer;
    }
    return true;
}

netlib::SPeerId CMultiplayer::GetLocalPeerId() const
{
    return m_client ? m_client->GetLocalPeerId() : netlib::UNASSIGNED_PLAYER_ID;
}

// Name, map and settings are applied only when the server object is made here. When one exists
// already, this call just starts it again with the given player count and port, and `map` has no
// effect; StopServer has to come first for a fresh one.
bool CMultiplayer::StartServer(const std::string& map, int maxPlayers, int port)
{
    if (!m_server) {
        m_server = std::make_unique<CNetServer>(m_settings);
        std::string name;
        if (ConfigText("serverName", &name)) {
            m_server->SetName(name);
        }
        m_server->SetMapScript(map);
        m_server->SetMapName(map);
    }
    return m_server->Start(maxPlayers, port);
}

// False means a client already exists, not that making one failed, which is why callers test
// m_client first.
bool CMultiplayer::CreateClient()
{
    if (m_client) {
        return false;
    }
    m_client = std::make_unique<CNetClient>(m_settings);
    std::string name;
    if (ConfigText("playerName", &name)) {
        m_client->SetPlayerName(name);
    }
    return true;
}

bool CMultiplayer::Connect(const std::string& host, int /*serverPort*/, int /*clientPort*/)
{
    if (!m_client && !CreateClient()) {
        return false;
    }
    return m_client->Connect(host);
}

bool CMultiplayer::SearchLanServers(int serverPort, int clientPort)
{
    if (m_server) {
        return false;
    }
    if (!m_client && !CreateClient()) {
        return false;
    }
    return m_client->PingLanServers(serverPort, clientPort);
}

const ServerList& CMultiplayer::GetServerList() const
{
    // The function returns a reference, so the empty list must outlive the call; a local one would
    // dangle.
    static const ServerList kNoServers;
    return m_client ? m_client->GetServerList() : kNoServers;
}

void CMultiplayer::StopServer()
{
    if (m_server) {
        m_server->Disconnect();
        m_server.reset();
    }
}

// Receive runs inside the client object and calls back into this class, so a handler may end up
// here. Destroying the client then would pull it away beneath its own running loop; the request is
// only noted, and Update carries it out once Receive has returned.
void CMultiplayer::StopClient()
{
    if (m_receivingOnClient) {
        m_clientStopPending = true;
        return;
    }
    if (m_client) {
        m_client->Disconnect();
        m_client.reset();
    }
}

// Forgets the players and the per-address times along with the connections, so a later session
// starts without old limits. The installed pool and the network settings stay.
void CMultiplayer::Shutdown()
{
    StopClient();
    StopServer();
    m_players.clear();
    m_joinLeaveLines.Clear();
    m_renames.Clear();
    m_placements.Clear();
}

// The pool is not owned, so it must outlive its use here; null brings back the default pool.
void CMultiplayer::SetRoadWarriorPool(CRoadWarriorPool* pool)
{
    m_pool = pool;
}

CRoadWarriorPool& CMultiplayer::GetRoadWarriorPool() const
{
    static CRoadWarriorPool aiPlanner;
    return m_pool ? *m_pool : aiPlanner;
}

void CMultiplayer::SetNetworkSettings(const netlib::Settings& settings)
{
    m_settings = settings;
}

void CMultiplayer::Update()
{
    if (m_server) {
        m_server->Receive(*this);
        // Flush gets the current clock each frame even for a peer that sends nothing more, so its
        // refusal log does not depend on another refusal to move on.
        const std::uint32_t now = LogClock();
        for (auto& entry : m_players) {
            entry.second->refusalLog.Flush(now);
        }
    }
    if (m_client) {
        m_receivingOnClient = true;
        m_client->Receive(*this);
        m_receivingOnClient = false;
        // m_receivingOnClient is already false here. Were it still set, StopClient would only note
        // the request again and the client would never be destroyed.
        if (m_clientStopPending) {
            m_clientStopPending = false;
            StopClient();
        }
    }
    // Comes after both receive loops so that answers queued by their handlers leave in this frame
    // instead of the next.
    FlushSends();
}

void CMultiplayer::FlushSends()
{
    if (m_server) {
        m_server->Interface().FlushSends();
    }
    if (m_client) {
        m_client->Interface().FlushSends();
    }
}

void CMultiplayer::ServiceConnections()
{
    if (m_server) {
        m_server->ServiceConnections();
    }
    if (m_client) {
        m_client->ServiceConnections();
    }
}

// A client takes precedence over a server, and its sends ignore `throttling`: the distance
// throttle applies only to a server's broadcast.
bool CMultiplayer::Send(const CBitStream& stream, const SSendParameters& send, const CVehicle* throttling)
{
    if (m_client) {
        return m_client->Send(stream, send);
    }
    if (m_server) {
        return SendPerPeer(stream, netlib::UNASSIGNED_PLAYER_ID, send, throttling);
    }
    return false;
}

bool CMultiplayer::SendTo(const netlib::SPeerId& peer, const CBitStream& stream, const SSendParameters& send)
{
    return m_server && m_server->SendTo(stream, peer, send);
}

bool CMultiplayer::SendPerPeer(const CBitStream& stream, const netlib::SPeerId& excluded, const SSendParameters& send,
                               const CVehicle* throttling)
{
    // The id is read back from the packed bytes. The range check also protects the throttle table,
    // because the id less kFirstGameMessageId is used as a column index in ThrottleAllows.
    const int id = ReadMessageId(stream.Data(), stream.BytesUsed());
    if (!IsGameMessageId(id) || !m_server) {
        return false;
    }
    const double now = Now();
    bool allSent = true;
    for (auto& [peer, player] : m_players) {
        if (!player->ready || peer == excluded) {
            continue;
        }
        // The activity test comes first because ThrottleAllows records the time when it says yes;
        // a peer that is not active must not use up its interval. Peers skipped here do not make
        // the result false.
        if (throttling && (!m_server->Interface().IsActivePlayerID(peer) ||
                           !ThrottleAllows(*player, *throttling, id - kFirstGameMessageId, now))) {
            continue;
        }
        // SendTo stands on the left of && so that it runs for each remaining peer; the other way
        // round, one refused send would stop the rest from getting the message.
        allSent = m_server->SendTo(stream, peer, send) && allSent;
    }
    return allSent;
}

// Decides per peer, vehicle and message id, and records the time on success, so call it only when
// a send follows. Distance is measured on the ground plane, ignoring height, from the peer's car.
// Offsets of 300 and 400 give 250000, which is not above the middle limit, so the interval is 0;
// 600 and 800 give 1000000, which still gets the middle interval of 0.2 seconds.
bool CMultiplayer::ThrottleAllows(SPlayerInfo& player, const CVehicle& throttling, int messageIndex, double now)
{
    const std::size_t row = throttling.slot;
    if (row >= player.throttle.size()) {
        // A vehicle made after the peer joined gets its row now.
        player.throttle.resize(row + 1, SPlayerInfo::SThrottleRow{});
    }
    const CWorldEntity* world = GetWorld();
    const CRoadWarrior* car =
        world && player.roadWarrior != kNoRoadWarrior ? world->GetRoadWarrior(player.roadWarrior) : nullptr;
    // A peer without a car has no place to be near: it gets the far rate.
    double interval = kFarInterval;
    if (car) {
        const float dx = throttling.position.x - car->position.x;
        const float dz = throttling.position.z - car->position.z;
        const float distanceSquared = dx * dx + dz * dz;
        interval = distanceSquared > kFarSquared      ? kFarInterval
                   : distanceSquared > kMiddleSquared ? kMiddleInterval
                                                      : 0.0;
    }
    double& last = player.throttle[row][static_cast<std::size_t>(messageIndex)];
    // Because of <=, even an interval of 0 needs the clock to have moved: a second message with
    // the same id about the same vehicle at the same game time is held back.
    if (now - last <= interval) {
        return false;
    }
    last = now;
    return true;
}

// Changes a running server and also saves the name, which StartServer reads when it makes the next
// server.
void CMultiplayer::SetServerName(const std::string& name)
{
    if (m_server) {
        m_server->SetName(name);
    }
    StoreConfigText("serverName", name);
}

void CMultiplayer::SetPlayerName(const std::string& name)
{
    if (m_client) {
        m_client->SetPlayerName(name);
    }
    StoreConfigText("playerName", name);
}

std::string CMultiplayer::GetServerName() const
{
    if (m_server) {
        return m_server->GetStaticData().serverName;
    }
    std::string name;
    return ConfigText("serverName", &name) ? name : kDefaultServerName;
}

std::string CMultiplayer::GetPlayerName() const
{
    if (m_client) {
        return m_client->GetPlayerName();
    }
    std::string name;
    return ConfigText("playerName", &name) ? name : kDefaultPlayerName;
}

// The running server's script wins, then the one the client holds, then the saved setting and last
// the built-in default.
std::string CMultiplayer::GetMapScript() const
{
    if (m_server) {
        return m_server->GetStaticData().mapScript;
    }
    if (m_client) {
        return m_client->GetMapScript();
    }
    std::string script;
    return ConfigText("mapScript", &script) ? script : kDefaultMapScript;
}

void CMultiplayer::SetServerMapScript(const std::string& script)
{
    if (m_server) {
        m_server->SetMapScript(script);
    }
}

void CMultiplayer::SetServerMapName(const std::string& name)
{
    if (m_server) {
        m_server->SetMapName(name);
    }
}

// Records live on the heap, so the pointer stays valid while other peers come and go, but not past
// RemovePeer or Shutdown for this peer.
SPlayerInfo* CMultiplayer::FindPeer(const netlib::SPeerId& peer) const
{
    const auto found = m_players.find(peer);
    return found == m_players.end() ? nullptr : found->second.get();
}

bool CMultiplayer::AddPeer(const netlib::SPeerId& peer)
{
    // Looked up before the limit is tested, so a listed peer succeeds even when the list is full,
    // and its record is left as it was.
    if (FindPeer(peer)) {
        return true;
    }
    if (m_players.size() >= kMaxPlayers) {
        return false;
    }
    auto player = std::make_unique<SPlayerInfo>();
    player->peerId = peer;
    // A player connects with its car out of play, and its spawn page is open from its connection on,
    // while it loads the level: its first car is prepared from now, with no menu second to wait as
    // after a loss.
    player->joinedTime = Now();
    player->preparationStart = player->joinedTime - kSpawnMenuDelaySeconds;
    player->throttle.assign(VehicleCount(), SPlayerInfo::SThrottleRow{});
    m_players.emplace(peer, std::move(player));
    return true;
}

bool CMultiplayer::RemovePeer(const netlib::SPeerId& peer)
{
    return m_players.erase(peer) > 0;
}

// The line is built before RemovePeer destroys the record. A player neither named nor ready,
// including one whose first name is still held, leaves without a line.
void CMultiplayer::OnPlayerLeft(const netlib::SPeerId& peer)
{
    const SPlayerInfo* player = FindPeer(peer);
    if (player && (!player->name.empty() || player->ready)) {
        ShowJoinLeaveLine(peer, ShownName(player->name) + " left the game");
    }
    RemovePeer(peer);
}

void CMultiplayer::ShowJoinLeaveLine(const netlib::SPeerId& peer, const std::string& line)
{
    CWorldEntity* world = GetWorld();
    if (!world) {
        return;
    }
    const double now = Now();
    if (!m_joinLeaveLines.Allows(peer.binaryAddress, now, kJoinLeaveLineSeconds)) {
        return;
    }
    // Noted only when a line is really shown, so suppressed lines do not lengthen the quiet time.
    // Peers behind one address share the limit.
    m_joinLeaveLines.Note(peer.binaryAddress, now, kJoinLeaveLineSeconds);
    world->ShowChatText(line);
}

// A negative lastRenamed marks a first name. On the server such a name is held if its address was
// named too recently; a later name equal to the present one is dropped without counting as a
// refusal, and a different one must pass MayRename. Only after NoteNamed has started the limits
// are the chat line shown and the name stored.
bool CMultiplayer::OnRemoteStaticData(const netlib::SPeerId& peer, const unsigned char* data, int length)
{
    SPlayerInfo* player = FindPeer(peer);
    if (!player) {
        return false;
    }
    if (length > kClientStaticDataBytes) {
        Refuse(peer, "static data longer than a name needs");
        return false;
    }
    const std::string name = ShownName(ReadClientStaticData(data, length).playerName);
    const bool first = player->lastRenamed < 0.0;
    if (!first && name == player->name) {
        return false;
    }
    if (first && m_server && !m_renames.Allows(peer.binaryAddress, Now(), kRenameSeconds)) {
        player->heldStaticData.emplace(data, data + length);
        return false;
    }
    if (!MayRename(peer, *player)) {
        return false;
    }
    NoteNamed(peer, *player);
    CWorldEntity* world = GetWorld();
    // A player that said it was ready before it gave its name joined under the default name, and its
    // join was shown: its first name is no rename to tell.
    const std::string shown = ShownName(player->name);
    if (first) {
        if (!player->ready) {
            ShowJoinLeaveLine(peer, name + " connected");
        }
    } else if (world && name != shown) {
        world->ShowChatText(shown + " changed their name to " + name);
    }
    player->name = name;
    CRoadWarrior* car =
        world && player->roadWarrior != kNoRoadWarrior ? world->GetRoadWarrior(player->roadWarrior) : nullptr;
    // The stored index alone does not prove the car is still this player's, so ownership is
    // checked before its displayed name changes.
    if (car && car->ownerPeer == peer) {
        car->screenName = name;
    }
    return true;
}

// Applies only on a server and only after the first name. With a name taken at 20.0, another at
// 20.4 is refused; at 21.0 the player's own limit has passed and the address limit decides.
bool CMultiplayer::MayRename(const netlib::SPeerId& peer, const SPlayerInfo& player)
{
    if (!m_server || player.lastRenamed < 0.0) {
        return true;
    }
    const double now = Now();
    if (now - player.lastRenamed < kRenameSeconds) {
        Refuse(peer, "a second rename within a second");
        return false;
    }
    if (!m_renames.Allows(peer.binaryAddress, now, kRenameSeconds)) {
        Refuse(peer, "a rename within a second of another from its address");
        return false;
    }
    return true;
}

// The data is copied out first because OnRemoteStaticData changes heldStaticData: it clears it on
// success, and when the address must still wait it stores the bytes again, which would then be
// read from the very buffer being replaced.
bool CMultiplayer::TakeHeldName(const netlib::SPeerId& peer, std::vector<unsigned char>* taken)
{
    SPlayerInfo* player = FindPeer(peer);
    if (!player || !player->heldStaticData) {
        return false;
    }
    *taken = *player->heldStaticData;
    return OnRemoteStaticData(peer, taken->data(), static_cast<int>(taken->size()));
}

// Starts the player's and the address's limits from the same moment, and ends the player's
// first-name state.
void CMultiplayer::NoteNamed(const netlib::SPeerId& peer, SPlayerInfo& player)
{
    // Whatever name is taken now is newer than one held.
    player.heldStaticData.reset();
    player.lastRenamed = Now();
    m_renames.Note(peer.binaryAddress, player.lastRenamed, kRenameSeconds);
}

// Neither asks MayRename nor shows a line, so the name rule has to be checked before this is
// called.
void CMultiplayer::TakeRename(const netlib::SPeerId& peer, const std::string& name)
{
    if (SPlayerInfo* player = FindPeer(peer)) {
        player->name = name;
        NoteNamed(peer, *player);
    }
}

// Restarts the preparation time that AddPeer set at connection. Cars without an owning peer have
// no such time.
void CMultiplayer::NoteCarLeftPlay(const CVehicle& vehicle)
{
    if (!m_server || vehicle.ownerPeer == netlib::UNASSIGNED_PLAYER_ID) {
        return;
    }
    if (SPlayerInfo* player = FindPeer(vehicle.ownerPeer)) {
        player->preparationStart = Now();
    }
}

bool CMultiplayer::SetPeerReady(const netlib::SPeerId& peer)
{
    SPlayerInfo* player = FindPeer(peer);
    if (!player) {
        return false;
    }
    player->ready = true;
    // Puts the last-sent times in the future to keep throttled updates back just after joining.
    // For a player ready at 10.0 they become 11.0, so near vehicles pass after 11.0, middle ones
    // after 11.2 and far ones after 12.0.
    const double held = Now() + kThrottleDelayAfterReady;
    for (SPlayerInfo::SThrottleRow& row : player->throttle) {
        row.fill(held);
    }
    ShowJoinLeaveLine(peer, ShownName(player->name) + " joined the game");
    return true;
}

// Counts in windows of at least one second, each opened by the first message after the last one
// ran out. The 240th message in a window passes and the 241st returns false and starts the run
// that IsOverBudgetTooLong measures.
bool CMultiplayer::TakeFromBudget(const netlib::SPeerId& peer, int count)
{
    SPlayerInfo* player = FindPeer(peer);
    if (!player) {
        // Messages of a peer without a record are refused by their readers.
        return true;
    }
    const double now = Now();
    if (now - player->budgetSecondStart >= 1.0) {
        // A second within the budget, or one without any message, ends a run over it.
        const bool keptWithin = player->budgetMessages <= kPeerMessagesPerSecond;
        // A gap of two seconds since the window began means its second half held no message, since
        // one would have opened a new window. That silence ends the run even if the old window was
        // over budget.
        if (keptWithin || now - player->budgetSecondStart >= 2.0) {
            player->budgetOverSince = -1.0;
        }
        player->budgetSecondStart = now;
        player->budgetMessages = 0;
    }
    player->budgetMessages += count;
    const int over = player->budgetMessages - kPeerMessagesPerSecond;
    if (over > 0) {
        // The run is timed from the first message over, so that the partly used second in which a
        // flood begins does not count as a whole one.
        if (player->budgetOverSince < 0.0) {
            player->budgetOverSince = now;
        }
        // Adds only what lies beyond the budget: a batch of 10 on top of 235 makes 245 and adds 5,
        // and the next batch of 10 adds all 10.
        player->droppedMessages += std::min(over, count);
        return false;
    }
    return true;
}

// With a run that began at 10.5 and never let up, this turns true at 13.5.
bool CMultiplayer::IsOverBudgetTooLong(const netlib::SPeerId& peer) const
{
    const SPlayerInfo* player = FindPeer(peer);
    return player && player->budgetOverSince >= 0.0 && Now() - player->budgetOverSince >= kBudgetSecondsBeforeCutOff;
}

// The total counts each refusal, while the log is limited separately. `count` must not be
// negative, as it is cast to unsigned for the log. A peer without a record is ignored.
void CMultiplayer::Refuse(const netlib::SPeerId& peer, const char* what, int count)
{
    SPlayerInfo* player = FindPeer(peer);
    if (!player) {
        return;
    }
    player->refusedMessages += count;
    // A flood of refused messages must not become a flood of log lines.
    player->refusalLog.Note(LogClock(), "net: refused " + std::string(what) + " from " + netlib::PeerIdText(peer),
                            static_cast<unsigned>(count));
}

// Made on first use and never destroyed: the networking layer's own statics may already be gone when
// the program's statics are torn down, so the game shuts the facade down itself before it exits.
CMultiplayer& GetMultiplayer()
{
    static CMultiplayer* multiplayer = new CMultiplayer;
    return *multiplayer;
}

}  // namespace gd
