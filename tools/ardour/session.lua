-- Drives NORDAVEL in Ardour's headless Lua session tool (ardour7-lua).
--
--   ardour7-lua session.lua create <vst3-dir> <session-dir>
--       Finds the module in Ardour's plug-in list, inserts it on a stereo track,
--       renders a test tone through it at TRIM 0 dB, TRIM -6 dB, and -6 dB with
--       PHASE on, saves the session and checks the chunk Ardour stored.
--
--   ardour7-lua session.lua reopen <vst3-dir> <session-dir> <snapshot>
--       Opens the snapshot, checks that TRIM and PHASE are back and act on the
--       tone, saves it again and checks the chunk the plug-in saved.
--
-- Every check prints one "ok" line; the first failure prints "FAIL: ..." and
-- ends the script with an error, so ardour7-lua exits non-zero.

local PLUGIN_UID = "ABCDEF019182FAEB56786D724E64766C" -- the component class
local RATE = 48000
local LENGTH = RATE             -- one second of tone
local SKIP = RATE // 10         -- parameter ramps settle well inside 100 ms
local TRIM_DB = -6
-- Ardour sees VST3 parameters normalised; TRIM's -24..+24 dB maps linearly.
local TRIM_NORMALISED = (TRIM_DB + 24) / 48
local TRIM_GAIN = 10 ^ (TRIM_DB / 20)
local LEVEL_TOLERANCE_DB = 0.05
local SAMPLE_TOLERANCE = 1e-6   -- -120 dBFS: float rounding, nothing more
local TONE_TRACK = "Tone"
local TEST_TRACK = "Trim test"

-- The chunk the plug-in writes with TRIM at -6 dB and PHASE on.
local EXPECTED_XML = '<?xml version="1.0" encoding="UTF-8"?> '
	.. '<NORDAVEL><PARAM id="phase" value="1.0"/><PARAM id="trim" value="-6.0"/></NORDAVEL>'
local EXPECTED_CHUNK = "VC2!" .. string.pack ("<I4", #EXPECTED_XML) .. EXPECTED_XML .. "\0"

local started = ARDOUR.LuaAPI.monotonic_time ()

local function fail (msg)
	print ("FAIL: " .. msg)
	error (msg, 0)
end

local function ok (msg)
	print ("ok   " .. msg)
end

local function expect (cond, msg)
	if not cond then fail (msg) end
end

-- Plug-in list and parameters ------------------------------------------------

local function check_plugin_list (vst3_dir)
	local found = {}
	for info in ARDOUR.LuaAPI.list_plugins ():iter () do
		if info.type == ARDOUR.PluginType.VST3 then
			found[#found + 1] = info
		end
	end
	expect (#found == 1, string.format ("Ardour lists %d VST3 plug-ins; expected NORDAVEL alone", #found))
	local info = found[1]
	expect (info.name == "NORDAVEL", "the VST3 plug-in Ardour lists is named '" .. info.name .. "'")
	expect (info.creator == "Vexmoor Ostrel", "NORDAVEL's vendor reads '" .. info.creator .. "'")
	expect (info.unique_id == PLUGIN_UID, "NORDAVEL's class ID reads " .. info.unique_id)
	expect (info.path:sub (1, #vst3_dir) == vst3_dir,
		"Ardour found NORDAVEL at " .. info.path .. ", outside " .. vst3_dir)
	ok ("Ardour lists NORDAVEL by Vexmoor Ostrel, class " .. PLUGIN_UID .. ", from " .. info.path)
end

local function param (proc, index)
	local value = ARDOUR.LuaAPI.get_processor_param (proc, index)
	return value
end

local function set_param (proc, index, name, value)
	expect (ARDOUR.LuaAPI.set_processor_param (proc, index, value), "Ardour refused to set " .. name)
	expect (math.abs (param (proc, index) - value) < 1e-6,
		string.format ("%s reads %.6f after Ardour set it to %.6f", name, param (proc, index), value))
end

local function check_params (proc)
	local trim, phase = param (proc, 0), param (proc, 1)
	expect (math.abs (trim - TRIM_NORMALISED) < 1e-6,
		string.format ("TRIM came back as %.6f (%.2f dB), expected %.6f (%d dB)",
			trim, trim * 48 - 24, TRIM_NORMALISED, TRIM_DB))
	expect (phase > 0.5, "PHASE came back off")
	ok (string.format ("TRIM is back at %.6f (%d dB) and PHASE is on", trim, TRIM_DB))
end

local function nordavel_insert (track)
	local proc = track:nth_plugin (0)
	expect (not proc:isnil (), "the track '" .. track:name () .. "' holds no plug-in")
	local plugin = proc:to_insert ():plugin (0)
	expect (plugin:unique_id () == PLUGIN_UID, "the track's plug-in is " .. plugin:name () .. ", not NORDAVEL")
	return proc
end

-- Audio ------------------------------------------------------------------------

-- Both channels of an audio region, copied into Lua tables.
local function read_region (region, what)
	local readable = region:to_audioregion ():to_readable ()
	expect (readable:n_channels () == 2, what .. " has " .. readable:n_channels () .. " channels, expected 2")
	local channels = {}
	for c = 0, 1 do
		local shm = ARDOUR.DSP.DspShm (LENGTH)
		local got = readable:read (shm:to_float (0), 0, LENGTH, c)
		expect (got == LENGTH, string.format ("%s: read %d of %d samples", what, got, LENGTH))
		local view = shm:to_float (0):array ()
		local samples = {}
		for i = 1, LENGTH do samples[i] = view[i] end
		channels[c + 1] = samples
	end
	return channels
end

-- Renders the track's playlist through its processors up to and including `proc`.
local function render (track, proc, name)
	local region = track:bounce_range (0, LENGTH, ARDOUR.InterThreadInfo (), proc, true, name)
	expect (not region:isnil (), "Ardour could not render " .. name)
	return read_region (region, "the render " .. name)
end

local function level_db (samples)
	local sum = 0
	for i = SKIP + 1, LENGTH do sum = sum + samples[i] * samples[i] end
	return 10 * math.log (sum / (LENGTH - SKIP), 10)
end

-- Level of `out` relative to `tone`, per channel, within the tolerance of `db`.
local function check_level (tone, out, db, what)
	local deltas = {}
	for c = 1, 2 do
		local delta = level_db (out[c]) - level_db (tone[c])
		expect (math.abs (delta - db) <= LEVEL_TOLERANCE_DB,
			string.format ("%s: channel %d is %+.4f dB from the tone, expected %+.2f dB (+-%.2f)",
				what, c, delta, db, LEVEL_TOLERANCE_DB))
		deltas[c] = string.format ("%+.4f", delta)
	end
	ok (string.format ("%s: %s / %s dB against the tone (L / R)", what, deltas[1], deltas[2]))
end

-- out[i] == gain * ref[i] for every sample after the settling time.
local function check_samples (ref, out, gain, what)
	local worst = 0
	for c = 1, 2 do
		for i = SKIP + 1, LENGTH do
			local d = math.abs (out[c][i] - gain * ref[c][i])
			if d > worst then worst = d end
			if d > SAMPLE_TOLERANCE then
				fail (string.format ("%s: channel %d sample %d is %.9g, expected %.9g", what, c, i, out[c][i], gain * ref[c][i]))
			end
		end
	end
	ok (string.format ("%s: every sample matches (largest difference %.3g)", what, worst))
end

-- Saved state --------------------------------------------------------------------

local function read_file (path)
	local f = io.open (path, "rb")
	expect (f, "cannot read " .. path)
	local text = f:read ("a")
	f:close ()
	return text
end

local B64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"

local function base64_decode (text)
	local values = {}
	for i = 1, #B64 do values[B64:byte (i)] = i - 1 end
	text = text:gsub ("%s", "")
	local out = {}
	for i = 1, #text, 4 do
		local quad = text:sub (i, i + 3)
		local n, pads = 0, 0
		for j = 1, 4 do
			local ch = quad:byte (j)
			if ch == nil or ch == 61 then -- '='
				pads = pads + 1
				n = n << 6
			else
				local v = values[ch]
				expect (v, "the stored chunk is not base64")
				n = (n << 6) | v
			end
		end
		local bytes = string.char ((n >> 16) & 255, (n >> 8) & 255, n & 255)
		out[#out + 1] = bytes:sub (1, 3 - pads)
	end
	return table.concat (out)
end

-- The text span of NORDAVEL's processor element in a session file.
local function processor_span (session_text)
	local first = session_text:find ('unique-id="' .. PLUGIN_UID .. '"', 1, true)
	expect (first, "the session file holds no NORDAVEL processor")
	local open = session_text:sub (1, first):match (".*()<Processor ")
	local close = session_text:find ("</Processor>", first, true)
	expect (open and close, "NORDAVEL's processor element is not closed")
	return open, close
end

-- The component state Ardour stored for NORDAVEL: Ardour keeps it in a VST3
-- preset container ("VST3" header, chunk list with a "Comp" entry).
local function stored_component_state (session_text)
	local open, close = processor_span (session_text)
	local body = session_text:sub (open, close)
	local encoded = body:match ("<chunk>(.-)</chunk>")
	expect (encoded, "Ardour stored no chunk for NORDAVEL")
	local blob = base64_decode (encoded)
	expect (blob:sub (1, 4) == "VST3", "the stored state is not a VST3 preset container")
	expect (blob:sub (9, 40) == PLUGIN_UID, "the stored state names class " .. blob:sub (9, 40))
	local list = string.unpack ("<i8", blob, 41) + 1
	expect (blob:sub (list, list + 3) == "List", "the stored state has no chunk list")
	local count = string.unpack ("<i4", blob, list + 4)
	for e = 0, count - 1 do
		local at = list + 8 + e * 20
		local id = blob:sub (at, at + 3)
		local offset, size = string.unpack ("<i8<i8", blob, at + 4)
		if id == "Comp" then
			return blob:sub (offset + 1, offset + size)
		end
	end
	fail ("the stored state has no component entry")
end

-- The plug-in's own chunk at the start of the component state; the framework's
-- wrapper appends its private section after it.
local function plugin_chunk (state)
	expect (state:sub (1, 4) == "VC2!", "the chunk does not start with VC2!")
	local n = string.unpack ("<I4", state, 5)
	expect (#state >= 9 + n, string.format ("the chunk's length field says %d bytes of text, only %d follow", n, #state - 8))
	local text = state:sub (9, 8 + n)
	expect (not text:find ("\0", 1, true), "the chunk's text holds a NUL byte")
	expect (state:byte (9 + n) == 0, "the chunk's text is not followed by a NUL byte")
	return state:sub (1, 9 + n), text
end

local function check_chunk (session_file, what)
	local chunk, text = plugin_chunk (stored_component_state (read_file (session_file)))
	if chunk ~= EXPECTED_CHUNK then
		print ("stored:   " .. text)
		print ("expected: " .. EXPECTED_XML)
		fail (what .. ": the chunk differs from the plug-in's chunk for TRIM -6 dB, PHASE on")
	end
	ok (string.format ("%s: chunk intact (%d bytes: VC2!, length %d, XML, NUL): %s", what, #chunk, #text, text))
end

-- Modes -----------------------------------------------------------------------------

local function new_stereo_track (name)
	local list = Session:new_audio_track (2, 2, nil, 1, name, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
	expect (list:size () == 1, "Ardour could not add the track " .. name)
	local track = list:front ()
	expect (track:n_inputs ():n_audio () == 2 and track:n_outputs ():n_audio () == 2, name .. " is not stereo")
	return track
end

-- A region holding the test tone, rendered by the tone generator on its own track.
local function make_tone_region ()
	local track = new_stereo_track (TONE_TRACK)
	local gen = ARDOUR.LuaAPI.new_luaproc (Session, "NORDAVEL Test Tone")
	expect (not gen:isnil (), "Ardour did not find the test tone generator script")
	expect (track:add_processor_by_index (gen, 0, nil, true) == 0, "Ardour could not insert the tone generator")
	local region = track:bounce_range (0, LENGTH, ARDOUR.InterThreadInfo (), gen, true, "tone")
	expect (not region:isnil (), "Ardour could not render the tone")
	track:remove_processor (gen, nil, true)
	local audio = region:to_audioregion ()
	-- Region fades would shape the tone's ends.
	audio:set_fade_in_active (false)
	audio:set_fade_out_active (false)
	return region
end

local function create (vst3_dir, dir)
	ARDOUR.config ():set_plugin_path_vst3 (vst3_dir)
	AudioEngine:set_backend ("None (Dummy)", "", "")
	expect (create_session (dir, "nordavel", RATE), "Ardour could not create the session in " .. dir)

	check_plugin_list (vst3_dir)

	local region = make_tone_region ()
	local track = new_stereo_track (TEST_TRACK)
	track:playlist ():add_region (region, Temporal.timepos_t (0), 1, false, 0, 0, false)
	local proc = ARDOUR.LuaAPI.new_plugin (Session, PLUGIN_UID, ARDOUR.PluginType.VST3, "")
	expect (not proc:isnil (), "Ardour could not instantiate NORDAVEL")
	expect (track:add_processor_by_index (proc, 0, nil, true) == 0, "Ardour could not insert NORDAVEL")
	local insert = proc:to_insert ()
	expect (insert:get_count () == 1 and insert:input_streams ():n_audio () == 2
		and insert:output_streams ():n_audio () == 2,
		string.format ("NORDAVEL runs as %d instance(s) with %d in / %d out, expected one stereo instance",
			insert:get_count (), insert:input_streams ():n_audio (), insert:output_streams ():n_audio ()))
	ok ("NORDAVEL is inserted on the stereo track '" .. TEST_TRACK .. "' as one instance, 2 in / 2 out")

	local tone = read_region (region, "the tone")
	local unity = render (track, proc, "trim-0")
	check_level (tone, unity, 0, "TRIM 0 dB")

	set_param (proc, 0, "TRIM", TRIM_NORMALISED)
	local trimmed = render (track, proc, "trim-6")
	check_level (tone, trimmed, TRIM_DB, "TRIM -6 dB")

	set_param (proc, 1, "PHASE", 1)
	local inverted = render (track, proc, "trim-6-phase")
	check_samples (trimmed, inverted, -1, "PHASE on against PHASE off")

	expect (Session:save_state ("", false, false, false, false, false) == 0, "Ardour could not save the session")
	ok ("saved the session " .. dir .. "/nordavel.ardour")
	check_chunk (dir .. "/nordavel.ardour", "saved session")
end

local function reopen (vst3_dir, dir, snapshot)
	ARDOUR.config ():set_plugin_path_vst3 (vst3_dir)
	AudioEngine:set_backend ("None (Dummy)", "", "")
	expect (load_session (dir, snapshot), "Ardour could not open the snapshot " .. snapshot)
	ok ("reopened the snapshot " .. snapshot)

	local route = Session:route_by_name (TEST_TRACK)
	expect (not route:isnil (), "the reopened session has no track '" .. TEST_TRACK .. "'")
	local track = route:to_track ()
	local proc = nordavel_insert (track)
	check_params (proc)

	local regions = track:playlist ():region_list ()
	expect (regions:size () == 1, "the track holds " .. regions:size () .. " regions, expected the tone alone")
	local tone
	for r in regions:iter () do tone = read_region (r, "the tone") end
	local out = render (track, proc, snapshot .. "-render")
	check_samples (tone, out, -TRIM_GAIN, "reopened, TRIM -6 dB with PHASE on")

	local resaved = snapshot .. "-resaved"
	expect (Session:save_state (resaved, false, false, false, false, false) == 0, "Ardour could not save the snapshot " .. resaved)
	check_chunk (dir .. "/" .. resaved .. ".ardour", "saved again after reopening " .. snapshot)
end

local mode = arg[1]
if mode == "create" and arg[2] and arg[3] then
	create (arg[2], arg[3])
elseif mode == "reopen" and arg[2] and arg[3] and arg[4] then
	reopen (arg[2], arg[3], arg[4])
else
	fail ("usage: session.lua create <vst3-dir> <session-dir> | reopen <vst3-dir> <session-dir> <snapshot>")
end
print (string.format ("done %s in %.2f s", mode, (ARDOUR.LuaAPI.monotonic_time () - started) / 1e6))
