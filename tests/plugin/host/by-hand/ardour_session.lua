-- A short Ardour session with Tavro, run by ardour_session.sh: insert the plug-in on a stereo
-- track, set gain, automate pan from left to right over one second, roll, save, reopen, roll and
-- save again. Prints what Ardour shows of every parameter at each step.
local dir = os.getenv ("SESSION_DIR")
local kind = os.getenv ("PLUGIN_KIND") or "LV2"

AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:set_sample_rate (48000)
AudioEngine:set_buffer_size (512)
AudioEngine:start (false)
assert (create_session (dir, "tavro", 48000), "no session")

local found = nil
for p in ARDOUR.LuaAPI.list_plugins ():iter () do
	if string.find (string.lower (p.name), "tavro") then
		print ("found", p.name, p.unique_id, p.type, "category " .. p.category)
		if (kind == "LV2" and p.type == ARDOUR.PluginType.LV2) or (kind == "VST3" and p.type == ARDOUR.PluginType.VST3) then
			found = p
		end
	end
end
assert (found, "Tavro not found as " .. kind)

local track = Session:new_audio_track (2, 2, nil, 1, "T", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
local proc = ARDOUR.LuaAPI.new_plugin (Session, found.unique_id, found.type, "")
assert (not proc:isnil (), "plug-in not created")
assert (track:add_processor_by_index (proc, 0, nil, true) == 0, "not inserted")

-- The host's controls by parameter name (LV2 properties or VST3 parameters).
function controls (p)
	local list = {}
	local aut = p:to_automatable ()
	for param in aut:all_automatable_params ():iter () do
		local ac = aut:automation_control (param, false)
		if not ac:isnil () then
			list[(string.gsub (ac:name (), "^property%-.*:", ""))] = ac
		end
	end
	return list
end

function show (what, list)
	local names = {}
	for n, _ in pairs (list) do table.insert (names, n) end
	table.sort (names)
	local line = what .. ":"
	for _, n in ipairs (names) do line = line .. string.format (" %s=%.4f", n, list[n]:get_value ()) end
	print (line)
end

function roll (seconds)
	Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
	ARDOUR.LuaAPI.usleep (math.floor (seconds * 1000000))
	Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
	ARDOUR.LuaAPI.usleep (300000)
end

local c = controls (proc)
show ("inserted", c)
roll (0.5)
show ("rolled", c)

c["gain"]:set_value (0.25, PBD.GroupControlDisposition.NoGroup)
local al = c["pan"]:alist ()
al:add (Temporal.timepos_t (0), 0.0, false, true)
al:add (Temporal.timepos_t (48000), 1.0, false, true)
c["pan"]:set_automation_state (ARDOUR.AutoState.Play)
Session:request_locate (0, false, ARDOUR.LocateTransportDisposition.MustRoll, ARDOUR.TransportRequestSource.TRS_UI)
for _ = 1, 2 do
	ARDOUR.LuaAPI.usleep (700000)
	print (string.format ("rolling at %d: pan %.4f", Session:transport_sample (), c["pan"]:get_value ()))
end
Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (300000)
show ("automated", c)
Session:save_state ("", false, false, false, false, false)
close_session ()

assert (load_session (dir, "tavro"), "session did not reopen")
local p2 = Session:route_by_name ("T"):nth_plugin (0)
assert (not p2:isnil (), "plug-in gone after reopening")
local c2 = controls (p2)
show ("reopened", c2)
print ("pan automation points", c2["pan"]:alist ():size (), "state", c2["pan"]:automation_state ())
roll (0.7)
show ("reopened and rolled", c2)
Session:save_state ("second", false, false, false, false, false)
print ("saved again")
close_session ()
print ("done")
